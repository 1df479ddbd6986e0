/*
 * TfrmDownload is a fixed-size dialog laid out with absolute geometry. DownloadWindowCore does the
 * transfer and reports back through the DownloadView overrides. Clicking Download switches to the
 * transfer look, pumps events, then blocks in core_.Download, which calls ShowProgress and
 * ProcessPendingEvents, and finally ends the dialog with Accepted or Rejected. reject asks the
 * core to cancel first. Layout runs again after each translation, and ShowDownloadDialog builds
 * the window, runs it modally and returns its result.
 */
#include "shell/qt/download_window.h"

#include <algorithm>
#include <utility>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "shell/qt/action_guard.h"
#include "shell/qt/centre_on_owner.h"
#include "shell/qt/download_texts.h"
#include "shell/qt/event_pump.h"
#include "shell/qt/header_band.h"
#include "shell/qt/pictures.h"
#include "shell/qt/window_translator.h"
#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

namespace {

// Pixel geometry inside the 365 x 154 client area.
constexpr int kUpperHeight = 108;
constexpr int kMargin = 16;
constexpr int kTrackTop = 62;
constexpr int kTrackHeight = 5;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 6;
const QColor kTrackColour(242, 242, 242);
// Used as the frame line colour of the track through the WindowText role.
const QColor kTrackEdge(186, 190, 196);
const QColor kFillColour(58, 110, 165);

// A plain QFrame filled with COLOUR, owned by PARENT; when EDGED, it gets a 1 px box in
// kTrackEdge.
QWidget* Shape(QWidget* parent, const char* name, const QColor& colour, bool edged) {
    auto* shape = new QFrame(parent);
    shape->setObjectName(name);
    shape->setAutoFillBackground(true);
    QPalette palette = shape->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, kTrackEdge);
    shape->setPalette(palette);
    if (edged) {
        shape->setFrameShape(QFrame::Box);
        shape->setFrameShadow(QFrame::Plain);
        shape->setLineWidth(1);
    }
    return shape;
}

// The button is at least 75 px wide, otherwise its text width plus 24 px of padding: text 80 px
// wide gives 104.
int ButtonWidth(const QPushButton* button) {
    return std::max(75, button->fontMetrics().horizontalAdvance(button->text()) + 24);
}

} // namespace

TfrmDownload::TfrmDownload(QWidget* owner, LanguageHub& languages, const QString& caption,
                           const QString& message, std::string address, std::string file,
                           net::TransferOptions options)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      core_(std::move(address), std::move(file), std::move(options)) {
    // A string_view is not null-terminated, so data and size are passed together.
    setObjectName(QString::fromUtf8(kDownloadWindow.data(), kDownloadWindow.size()));
    setWindowTitle(caption);
    setFixedSize(kClientSize);

    AddHeaderBand(this, "downloadBackground", kUpperHeight);

    // Texts from outside (a catalogue's caption, a path) are shown as they
    // are, never taken for markup.
    head_ = new QLabel(caption, this);
    head_->setObjectName("lblHead");
    head_->setTextFormat(Qt::PlainText);
    head_->setAlignment(Qt::AlignCenter);
    QFont bold = head_->font();
    bold.setBold(true);
    head_->setFont(bold);

    message_ = new QLabel(message, this);
    message_->setObjectName("lblMessage");
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setWordWrap(true);

    const QString path = QString::fromStdString(core_.File());
    output_ = new QLabel(this);
    output_->setObjectName("lblOutput");
    output_->setTextFormat(Qt::PlainText);
    output_->setAlignment(Qt::AlignCenter);
    output_->setToolTip(path);
    output_->setVisible(false);

    total_ = Shape(this, "shTotal", kTrackColour, true);
    total_->setVisible(false);
    percent_ = Shape(this, "shPercent", kFillColour, false);
    // The fill starts at zero width; ShowProgress widens it.
    percent_->resize(0, kTrackHeight);
    percent_->setVisible(false);

    status_ = new QLabel(this);
    status_->setObjectName("pnlStatus");
    status_->setTextFormat(Qt::PlainText);
    status_->setAlignment(Qt::AlignCenter);
    // Widgets paint into the window's back buffer, so the often changing
    // text does not flicker.
    status_->setVisible(false);

    // English captions here are replaced by the translator when a translation exists.
    download_ = new QPushButton("Download and install", this);
    download_->setObjectName("btnDownload");
    download_->setDefault(true);
    download_->setAutoDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("btnCancel");
    cancel_->setAutoDefault(false);
    connect(download_, &QPushButton::clicked, this, &TfrmDownload::btnDownloadClick);
    connect(cancel_, &QPushButton::clicked, this, &TfrmDownload::btnCancelClick);

    translator_ = new WindowTranslator(this, languages,
                                       QString::fromUtf8(translation::kShellApplication.data(),
                                                         translation::kShellApplication.size()));
    // Translated captions change the button widths and the elided path, so every translation lays
    // the window out again.
    connect(translator_, &WindowTranslator::Translated, this, &TfrmDownload::Layout);
    Layout();
}

void TfrmDownload::Layout() {
    // 365 - 2 * 16 = 333 px of usable width.
    const int width = kClientSize.width() - 2 * kMargin;
    const int line = fontMetrics().lineSpacing();
    head_->setGeometry(kMargin, 12, width, head_->fontMetrics().lineSpacing() + 4);
    // Up to three lines of message; more is cut off rather than running into
    // the buttons.
    message_->setGeometry(kMargin, 38, width, 3 * line + 2);
    // The path sits just above the track: with a 16 px line it starts at 62 - 16 - 8 = 38, the
    // message's own top, whose place it takes.
    output_->setGeometry(kMargin, kTrackTop - line - 8, width, line + 2);
    // The elided text is rebuilt from the full path here because the width or font may have
    // changed.
    output_->setText(output_->fontMetrics().elidedText(QString::fromStdString(core_.File()),
                                                       Qt::ElideMiddle, width));
    // The track uses the core's width constant, not the usable width, so the core's fill widths
    // match it pixel for pixel.
    total_->setGeometry(kMargin, kTrackTop, net::DownloadWindowCore::kTrackWidth, kTrackHeight);
    // Keeps the current fill width; only the position is reset.
    percent_->setGeometry(kMargin, kTrackTop, percent_->width(), kTrackHeight);
    status_->setGeometry(kMargin, kTrackTop + kTrackHeight + 8, width, line + 4);

    // 154 - 12 - 25 = 117: the buttons sit 12 px above the bottom edge.
    const int top = kClientSize.height() - 12 - kButtonHeight;
    const int cancelWidth = ButtonWidth(cancel_);
    const int downloadWidth = ButtonWidth(download_);
    const int cancelLeft = kClientSize.width() - 10 - cancelWidth;
    cancel_->setGeometry(cancelLeft, top, cancelWidth, kButtonHeight);
    // Cancel is right-aligned 10 px from the edge, and Download goes to its left. The max keeps
    // Download at least 10 px from the left edge when the captions are long.
    download_->setGeometry(std::max(10, cancelLeft - kButtonGap - downloadWidth), top,
                           downloadWidth, kButtonHeight);
}

void TfrmDownload::ShowTransfer() {
    message_->setVisible(false);
    output_->setVisible(true);
    total_->setVisible(true);
    percent_->setVisible(true);
    // Keeps the fill above the track so the track never covers it.
    percent_->raise();
    status_->setVisible(true);
    download_->setEnabled(false);
    // The default button is now disabled, so focus moves to Cancel.
    cancel_->setFocus();
}

void TfrmDownload::ShowProgress(int fillWidth, const std::string& text) {
    // The fill is clamped to 0 to kTrackWidth, so a width outside that range neither vanishes
    // below zero nor overflows the track.
    percent_->resize(std::clamp(fillWidth, 0, net::DownloadWindowCore::kTrackWidth), kTrackHeight);
    status_->setText(QString::fromStdString(text));
}

void TfrmDownload::ProcessPendingEvents() {
    qt::ProcessPendingEvents();
}

void TfrmDownload::btnDownloadClick() {
    GuardAction(this, [&] {
        // Download pumps events while it runs, so a second click can arrive; Busy turns it into
        // nothing.
        if (core_.Busy())
            return;
        ShowTransfer();
        // Lets the transfer look paint before the blocking download starts.
        ProcessPendingEvents();
        result_ = core_.Download(*this);
        // done ends exec() in ShowDownloadDialog; Result() reports result_.
        done(result_ == net::DownloadWindowResult::Ok ? QDialog::Accepted : QDialog::Rejected);
    });
}

void TfrmDownload::btnCancelClick() {
    reject();
}

void TfrmDownload::reject() {
    // While a download runs it only stops it; the window closes when the
    // download has returned.
    if (!core_.Cancel())
        return;
    // Set before closing so Result() reads Cancel for this close.
    result_ = net::DownloadWindowResult::Cancel;
    QDialog::reject();
}

void TfrmDownload::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // minimising_ stops a WindowStateChange that arrives while the loop runs from starting it
    // again.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || minimising_)
        return;
    // The whole application goes with it.
    minimising_ = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The window itself, hidden windows, windows already minimised, popups and tooltips are
        // left alone.
        if (window != this && window->isVisible() && !window->isMinimized() &&
            window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            window->showMinimized();
    }
    minimising_ = false;
}

void TfrmDownload::showEvent(QShowEvent* event) {
    // Placed before the base show event, so the window first appears at its centred position.
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

net::DownloadWindowResult ShowDownloadDialog(QWidget* owner, LanguageHub& languages,
                                             const QString& caption, const QString& message,
                                             const std::string& address, const std::string& file,
                                             net::TransferOptions options) {
    // A stack object: exec() blocks until done or reject, and the window is destroyed on return.
    TfrmDownload window(owner, languages, caption, message, address, file, std::move(options));
    window.exec();
    return window.Result();
}

} // namespace morvane::shell::qt
