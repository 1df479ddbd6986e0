#include "shell/qt/welcome_window.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "platform/maker/addresses.h"
#include "shell/qt/action_guard.h"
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
constexpr int kPairWidth = 110;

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

    auto* background = new QLabel(this);
    background->setObjectName("imgBackground");
    background->setGeometry(0, 0, kClientSize.width(), kUpperHeight);
    background->setAutoFillBackground(true);
    QPalette white = background->palette();
    white.setColor(QPalette::Window, Qt::white);
    background->setPalette(white);
    background->setScaledContents(true);
    background->setPixmap(Picture("welcomeBackground").pixmap(QSize(368, 156), devicePixelRatio()));

    const int step = kClientSize.width() / 4;
    AddPair(Pair::News, "imgNews", "lblNews", "welcomeNews", "News", step);
    AddPair(Pair::Subscribe, "imgSubscribe", "lblSubscribe", "welcomeSubscribe", "Subscribe",
            step * 2);
    AddPair(Pair::Forum, "imgForum", "lblForum", "welcomeForum", "Forum", step * 3);

    safety_ = new QLabel(
        "This tool contains no spyware or adware. It's absolutely safe to install and run!!", this);
    safety_->setObjectName("lblSafety");
    safety_->setAlignment(Qt::AlignCenter);
    safety_->setWordWrap(true);

    auto* separator = new QFrame(this);
    separator->setObjectName("bvlSeparator");
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(0, kUpperHeight, kClientSize.width(), 2);

    continue_ = new QPushButton("Continue", this);
    continue_->setObjectName("btnContinue");
    continue_->setDefault(true);
    connect(continue_, &QPushButton::clicked, this, &QDialog::accept);

    translator_ = new WindowTranslator(this, languages,
                                       QString::fromUtf8(translation::kShellApplication.data(),
                                                         translation::kShellApplication.size()));
    connect(translator_, &WindowTranslator::translated, this, &TfrmWelcome::Layout);
    Layout();
}

void TfrmWelcome::AddPair(Pair pair, const char* pictureName, const char* labelName,
                          const char* picture, const QString& text, int centreX) {
    auto* image = new QLabel(this);
    image->setObjectName(pictureName);
    image->setPixmap(
        Picture(picture).pixmap(QSize(kPictureSize, kPictureSize), devicePixelRatio()));
    image->setGeometry(centreX - kPictureSize / 2, kPictureTop, kPictureSize, kPictureSize);
    image->setCursor(Qt::PointingHandCursor);
    auto* label = new QLabel(text, this);
    label->setObjectName(labelName);
    label->setFont(PairFont(false));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setCursor(Qt::PointingHandCursor);
    label->setProperty("centreX", centreX);
    image->installEventFilter(this);
    label->installEventFilter(this);
    pairs_.push_back({pair, image, label});
}

void TfrmWelcome::Layout() {
    // Labels are centred under their pictures whatever the language's width.
    for (const PairWidgets& pair : pairs_) {
        const int centreX = pair.label->property("centreX").toInt();
        const int width = std::max(
            kPairWidth, QFontMetrics(PairFont(true)).horizontalAdvance(pair.label->text()) + 4);
        pair.label->setGeometry(centreX - width / 2, kLabelTop, width, 22);
    }
    safety_->setGeometry(12, 100, kClientSize.width() - 24, 48);
    const int buttonWidth =
        std::max(88, continue_->fontMetrics().horizontalAdvance(continue_->text()) + 24);
    continue_->setGeometry(kClientSize.width() - 10 - buttonWidth, kUpperHeight + 16, buttonWidth,
                           26);
}

bool TfrmWelcome::eventFilter(QObject* watched, QEvent* event) {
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
