/*
 * Builds the welcome dialog: a header band, three clickable picture-and-label pairs, a wrapped
 * safety note and a default Continue button that accepts. Layout positions everything by hand and
 * runs again after each translation, so pair widths and the button width follow the active
 * language's texts. The dialog filters events of every pair's picture and label. Entering either
 * one underlines the label, and a left-button release opens the pair's page through GuardAction.
 * When shown, the dialog centres itself on its screen.
 */
#include "shell/qt/welcome_window.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/maker/addresses.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/header_band.h"
#include "shell/qt/open_document.h"
#include "shell/qt/pictures.h"
#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

namespace {

constexpr QSize kClientSize(368, 210);
constexpr int kUpperHeight = 156;
constexpr int kPictureTop = 18;
constexpr int kPictureSize = 48;
constexpr int kLabelTop = 70;

// Hovering changes only the underline. Layout measures the underlined font so a label's width
// never grows when pointed at.
QFont PairFont(bool underlined) {
    QFont font("Arial");
    font.setPixelSize(16);
    font.setBold(true);
    font.setUnderline(underlined);
    return font;
}

} // namespace

TfrmWelcome::TfrmWelcome(QWidget* owner, LanguageHub& languages, const QString& applicationTitle)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("frmWelcome");
    setWindowTitle(applicationTitle);
    setFixedSize(kClientSize);

    AddHeaderBand(this, "welcomeBackground", kUpperHeight);

    AddPair(Pair::News, "imgNews", "lblNews", "welcomeNews", "News");
    AddPair(Pair::Subscribe, "imgSubscribe", "lblSubscribe", "welcomeSubscribe", "Subscribe");
    AddPair(Pair::Forum, "imgForum", "lblForum", "welcomeForum", "Forum");

    safety_ = new QLabel(
        "This tool contains no spyware or adware. It's absolutely safe to install and run!!", this);
    safety_->setObjectName("lblSafety");
    safety_->setAlignment(Qt::AlignCenter);
    safety_->setWordWrap(true);

    continue_ = new QPushButton("Continue", this);
    continue_->setObjectName("btnContinue");
    continue_->setDefault(true);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);

    translator_ = new WindowTranslator(this, languages,
                                       QString::fromUtf8(translation::kShellApplication.data(),
                                                         translation::kShellApplication.size()));
    // Translated texts change label widths, so positions are recomputed after every translation.
    connect(translator_, &WindowTranslator::Translated, this, &TfrmWelcome::Layout);
    Layout();
}

void TfrmWelcome::AddPair(Pair pair, const char* pictureName, const char* labelName,
                          const char* picture, const QString& text) {
    auto* image = new QLabel(this);
    image->setObjectName(pictureName);
    image->setPixmap(
        Picture(picture).pixmap(QSize(kPictureSize, kPictureSize), devicePixelRatio()));
    image->resize(kPictureSize, kPictureSize);
    image->setCursor(Qt::PointingHandCursor);
    auto* label = new QLabel(text, this);
    label->setObjectName(labelName);
    label->setFont(PairFont(false));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setCursor(Qt::PointingHandCursor);
    image->installEventFilter(this);
    label->installEventFilter(this);
    pairs_.push_back({pair, image, label});
}

void TfrmWelcome::Layout() {
    // The pairs share the width with equal gaps around them, each as wide as
    // its picture or its label (underlined, as when pointed at), so no
    // language's words run into each other; pictures sit centred over their
    // labels.
    const QFontMetrics metrics(PairFont(true));
    std::vector<int> widths;
    int total = 0;
    for (const PairWidgets& pair : pairs_) {
        // Each pair is as wide as its underlined label plus 4 pixels, but never narrower than the
        // 48-pixel picture. A 90-pixel label gives 94, and a 30-pixel one gives 48.
        widths.push_back(std::max(kPictureSize, metrics.horizontalAdvance(pair.label->text()) + 4));
        total += widths.back();
    }
    // The free width is split into pairs+1 equal gaps. Widths 94, 110 and 70 total 274, so the gap
    // is (368-274)/4 = 23, placing pairs at x 23, 140 and 273. When labels exceed 368 pixels, the
    // gap becomes 0 and the pairs touch.
    const int gap =
        std::max(0, (kClientSize.width() - total) / static_cast<int>(pairs_.size() + 1));
    int left = gap;
    for (size_t i = 0; i < pairs_.size(); ++i) {
        const int centreX = left + widths[i] / 2;
        pairs_[i].picture->move(centreX - kPictureSize / 2, kPictureTop);
        pairs_[i].label->setGeometry(left, kLabelTop, widths[i], metrics.height() + 2);
        left += widths[i] + gap;
    }
    safety_->setGeometry(12, 100, kClientSize.width() - 24, 48);
    const int buttonWidth =
        std::max(88, continue_->fontMetrics().horizontalAdvance(continue_->text()) + 24);
    continue_->setGeometry(kClientSize.width() - 10 - buttonWidth, kUpperHeight + 16, buttonWidth,
                           26);
}

bool TfrmWelcome::eventFilter(QObject* watched, QEvent* event) {
    // Each pair's widgets are compared, and every event is handed on to QDialog::eventFilter
    // afterwards. The pictures and labels therefore still receive their events.
    for (const PairWidgets& pair : pairs_) {
        if (watched != pair.picture && watched != pair.label)
            continue;
        switch (event->type()) {
        case QEvent::Enter:
            SetHovered(pair, true);
            break;
        case QEvent::Leave:
            SetHovered(pair, false);
            break;
        // Opening happens on release, and only for the left button. A press alone, or a right
        // click, does nothing.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                OpenPair(pair.pair);
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmWelcome::SetHovered(const PairWidgets& pair, bool hovered) {
    pair.label->setFont(PairFont(hovered));
}

void TfrmWelcome::OpenPair(Pair pair) {
    GuardAction(this, [pair] {
        switch (pair) {
        case Pair::News:
            OpenDocument(std::string(maker::kNewsPage));
            break;
        case Pair::Subscribe:
            OpenLink("Subscription");
            break;
        case Pair::Forum:
            OpenDocument(std::string(maker::kForumPage));
            break;
        }
    });
}

void TfrmWelcome::showEvent(QShowEvent* event) {
    // Centred on the screen.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace morvane::shell::qt
