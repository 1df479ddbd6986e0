/*
 * Builds the modal thank-you dialog: a header band with a program picture, three clickable
 * advertisement lines and two buttons, all placed by hand inside a fixed client size. A click on
 * any advertisement line or on the learn-more button opens the link named by kConverterLinkName.
 * The Continue button rejects the dialog. A WindowTranslator swaps the texts when the language
 * changes and then triggers Layout, because translated texts change the wrapped heights and the
 * button widths. done forces every ending to Rejected, so ShowFinishDownload always returns that.
 */
#include "shell/qt/finish_download_window.h"

#include <algorithm>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "shell/qt/action_guard.h"
#include "shell/qt/centre_on_owner.h"
#include "shell/qt/clickable_label.h"
#include "shell/qt/download_texts.h"
#include "shell/qt/header_band.h"
#include "shell/qt/open_document.h"
#include "shell/qt/pictures.h"
#include "shell/qt/window_translator.h"
#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

namespace {

// Height of the header band; both the picture and the advertisement block are centred vertically
// within it.
constexpr int kUpperHeight = 120;
constexpr int kPictureSize = 64;
// The text starts right of the picture, which runs from x 12 to 76, leaving a 10-pixel gap.
constexpr int kTextLeft = 86;
constexpr int kTextRight = 10;
constexpr int kButtonHeight = 25;
const QColor kHeadline(0x2b, 0x4a, 0x7a);

// A button is its caption's width plus 24 pixels of padding, but at least 75; a 60-pixel caption
// gives 84.
int ButtonWidth(const QPushButton* button) {
    return std::max(75, button->fontMetrics().horizontalAdvance(button->text()) + 24);
}

} // namespace

TfrmFinishDownload::TfrmFinishDownload(QWidget* owner, LanguageHub& languages)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromUtf8(kFinishDownloadWindow.data(), kFinishDownloadWindow.size()));
    setWindowTitle("Thank you for downloading!");
    setFixedSize(kClientSize);

    // AddHeaderBand reads window->width(), so setFixedSize must come before it.
    AddHeaderBand(this, "finishDownloadBackground", kUpperHeight);

    auto* picture = new QLabel(this);
    picture->setObjectName("imgConverter");
    picture->setPixmap(
        ProgramIcon("Ambrel").pixmap(QSize(kPictureSize, kPictureSize), devicePixelRatio()));
    // (120 - 64) / 2 = 28, so the picture sits 28 pixels from the top, centred in the band.
    picture->setGeometry(12, (kUpperHeight - kPictureSize) / 2, kPictureSize, kPictureSize);

    const char* const names[] = {"lblAdvert1", "lblAdvert2", "lblAdvert3"};
    const char* const texts[] = {
        "Ambrel: your videos on a DVD",
        "Phone clips, camcorder files and downloads become a DVD that plays in any living-room "
        "player.",
        "Add your videos, press \"Create DVD\" and burn the disc with Torvesk.",
    };
    for (int i = 0; i < 3; ++i) {
        auto* line = new ClickableLabel(texts[i], this, /*underlined=*/false);
        line->setObjectName(names[i]);
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (i == 0) {
            QFont headline = line->font();
            headline.setBold(true);
            headline.setPixelSize(14);
            line->setFont(headline);
            QPalette palette = line->palette();
            palette.setColor(QPalette::WindowText, kHeadline);
            line->setPalette(palette);
        }
        // All three lines share one slot, so a click anywhere in the advertisement opens the same
        // link.
        connect(line, &ClickableLabel::Clicked, this, &TfrmFinishDownload::lblAdvertClick);
        lines_.push_back(line);
    }

    learnMore_ = new QPushButton("Learn more...", this);
    learnMore_->setObjectName("btnLearnMore");
    // Not auto-default, so Enter keeps going to Continue, the default button, even while Learn
    // more has focus.
    learnMore_->setAutoDefault(false);
    continue_ = new QPushButton("Continue", this);
    continue_->setObjectName("btnContinue");
    continue_->setDefault(true);
    connect(learnMore_, &QPushButton::clicked, this, &TfrmFinishDownload::btnLearnMoreClick);
    // Continue rejects; together with done below, the result is Rejected whichever way the dialog
    // closes.
    connect(continue_, &QPushButton::clicked, this, &QDialog::reject);

    translator_ = new WindowTranslator(this, languages,
                                       QString::fromUtf8(translation::kShellApplication.data(),
                                                         translation::kShellApplication.size()));
    // Layout runs after every translation because new texts wrap to other heights and give other
    // button widths.
    connect(translator_, &WindowTranslator::Translated, this, &TfrmFinishDownload::Layout);
    // A first layout with the initial texts, so the widgets have positions before any translation
    // arrives.
    Layout();
}

void TfrmFinishDownload::Layout() {
    // The lines stack in the picture's free part, each as tall as its
    // wrapped text, and the block sits in the middle of the upper area.
    const int width = kClientSize.width() - kTextLeft - kTextRight;
    const int gap = 6;
    // total starts at -gap so n lines add only n-1 gaps; heights 18, 36 and 36 give -6 + 24 + 42 +
    // 42 = 102.
    int total = -gap;
    for (QLabel* line : lines_)
        total += line->heightForWidth(width) + gap;
    // With a total of 102, top is (120 - 102) / 2 = 9; a block taller than the band starts at 6
    // and runs below it.
    int top = std::max(6, (kUpperHeight - total) / 2);
    for (QLabel* line : lines_) {
        // heightForWidth gives the wrapped height because word wrap was switched on in the
        // constructor.
        const int height = line->heightForWidth(width);
        line->setGeometry(kTextLeft, top, width, height);
        top += height + gap;
    }

    // Buttons sit 12 pixels above the bottom edge. Continue is 10 pixels from the right and Learn
    // more 6 pixels to its left, so longer captions push both buttons leftward.
    const int buttonTop = kClientSize.height() - 12 - kButtonHeight;
    const int continueWidth = ButtonWidth(continue_);
    const int learnMoreWidth = ButtonWidth(learnMore_);
    const int continueLeft = kClientSize.width() - 10 - continueWidth;
    continue_->setGeometry(continueLeft, buttonTop, continueWidth, kButtonHeight);
    learnMore_->setGeometry(continueLeft - 6 - learnMoreWidth, buttonTop, learnMoreWidth,
                            kButtonHeight);
}

void TfrmFinishDownload::lblAdvertClick() {
    // OpenLink reads the registry on each click and falls back to the home page when the value is
    // missing.
    GuardAction(this, [] { OpenLink(kConverterLinkName); });
}

void TfrmFinishDownload::btnLearnMoreClick() {
    GuardAction(this, [] { OpenLink(kConverterLinkName); });
}

void TfrmFinishDownload::done(int) {
    // The requested result is ignored: Esc, the close box, Continue and any accept path all finish
    // as Rejected.
    QDialog::done(QDialog::Rejected);
}

void TfrmFinishDownload::showEvent(QShowEvent* event) {
    // Centring is done at show time, when the fixed size is already set.
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

int ShowFinishDownload(QWidget* owner, LanguageHub& languages) {
    // A stack object: exec blocks in a local event loop, and the window is destroyed when the
    // function returns.
    TfrmFinishDownload window(owner, languages);
    return window.exec();
}

} // namespace morvane::shell::qt
