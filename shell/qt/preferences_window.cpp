/*
 * Builds the preferences dialog with three tab pages: language choice with translation steps,
 * subscription, and about. Their widgets are created once and placed by hand at fixed pixel
 * positions. Choosing in the combo box changes the hub's active language; the WindowTranslator
 * then swaps texts and calls Retranslate, which refreshes the credit and lays all pages out again.
 * Some link labels open targets from the PreferencesLinks that SetLinks stores, so SetLinks must
 * run before the dialog is used. RunPreferences gathers the title and version, then runs the
 * dialog modally.
 */
#include "shell/qt/preferences_window.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "platform/maker/addresses.h"
#include "shell/fileversion.h"
#include "shell/folders.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/clickable_label.h"
#include "shell/qt/open_document.h"
#include "shell/qt/pictures.h"
#include "shell/qt/shell_application.h"
#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

namespace {

// The tab widget leaves 8 pixels around it and 42 at the bottom (362 - 320), where the 26-pixel
// Close button sits.
constexpr QSize kClientSize(500, 362);
constexpr QRect kPagesRect(8, 8, 484, 312);
// The pages' inner size, fixed so the layout does not wait for a show.
constexpr int kPageWidth = 476;
constexpr int kPageHeight = 284;
constexpr int kMargin = 12;
// The vertical distance between consecutive step rows on the language page.
constexpr int kStepRowHeight = 20;
// The gap between a step label and its description.
constexpr int kStepGap = 3;

const QColor kNavy(0, 0, 128);

// A string_view need not end in a null character, so the length is passed explicitly.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void SetColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void SetBold(QLabel* label, int pointSizeDelta = 0) {
    QFont font = label->font();
    font.setBold(true);
    // Only a point-sized font grows; a pixel-sized font reports pointSize -1 and only turns bold.
    if (pointSizeDelta != 0 && font.pointSize() > 0)
        font.setPointSize(font.pointSize() + pointSizeDelta);
    label->setFont(font);
}

QLabel* Label(QWidget* page, const char* name, const QString& text) {
    auto* label = new QLabel(text, page);
    label->setObjectName(name);
    return label;
}

ClickableLabel* Link(QWidget* page, const char* name, const QString& text, bool underlined = true) {
    auto* label = new ClickableLabel(text, page, underlined);
    label->setObjectName(name);
    SetColor(label, kNavy);
    return label;
}

// Puts an autosized label at X, Y.
void Place(QLabel* label, int x, int y) {
    // adjustSize fits the label to its current text, so Place must run again after the text
    // changes.
    label->adjustSize();
    label->move(x, y);
}

// A word-wrapped label WIDTH wide at X, Y; returns its bottom.
int PlaceWrapped(QLabel* label, int x, int y, int width) {
    label->setWordWrap(true);
    label->setGeometry(x, y, width, label->heightForWidth(width));
    // QRect::bottom is the last pixel row, hence +1: a label at y 66 and 32 high returns 98.
    return label->geometry().bottom() + 1;
}

} // namespace

TfrmPreferences::TfrmPreferences(QWidget* owner, LanguageHub& languages,
                                 const QString& applicationTitle, const QString& versionText)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      languages_(languages), applicationTitle_(applicationTitle) {
    setObjectName("frmPreferences");
    setWindowTitle("Preferences");
    setFixedSize(kClientSize);

    pages_ = new QTabWidget(this);
    pages_->setObjectName("pcPreferences");
    pages_->setGeometry(kPagesRect);
    // BuildAboutPage fills aboutColumn_ and lblVersion_, so the pages must be built before the
    // next two lines.
    pages_->addTab(BuildLanguagePage(), "Language");
    pages_->addTab(BuildSubscriptionPage(), "Subscription");
    pages_->addTab(BuildAboutPage(), "About");
    pages_->setCurrentIndex(0);

    // The first entry of aboutColumn_ is the name label.
    aboutColumn_.front()->setText(applicationTitle); // lblNameProgram
    lblVersion_->setText("v " + versionText);

    btnClose_ = new QPushButton("Close", this);
    btnClose_->setObjectName("btnClose");
    btnClose_->setDefault(true);
    btnClose_->setAutoDefault(true);
    connect(btnClose_, &QPushButton::clicked, this, &TfrmPreferences::btnCloseClick);

    translator_ = new WindowTranslator(this, languages, FromView(translation::kShellApplication));
    connect(translator_, &WindowTranslator::translated, this, &TfrmPreferences::Retranslate);
    // One explicit call sets the credit and the layout before any translation signal arrives.
    Retranslate();
}

QWidget* TfrmPreferences::BuildLanguagePage() {
    auto* page = new QWidget;
    page->setObjectName("tsLanguage");
    lblSelectLanguage_ = Label(page, "lblSelectLanguage", "Select your language:");
    cmbLanguage_ = new QComboBox(page);
    cmbLanguage_->setObjectName("cmbLanguage");
    cmbLanguage_->setEditable(false);
    cmbLanguage_->setMaxVisibleItems(15);
    lblAuthorName_ = Label(page, "lblAuthorName", {});
    SetColor(lblAuthorName_, kNavy);
    lblTranslateInfo_ =
        Label(page, "lblTranslateInfo",
              "If you haven't found your language, you can translate the program by yourself:");

    static constexpr const char* kStepNames[] = {"lblStep1", "lblStep2", "lblStep3",
                                                 "lblStep4", "lblStep5", "lblStep6"};
    static constexpr const char* kDescriptionNames[] = {"lblStep1Desc", "lblStep2Desc",
                                                        "lblStep3Desc", "lblStep4Desc",
                                                        "lblStep5Desc", "lblStep6Desc"};
    const QString descriptions[] = {
        "Launch Language Editor",
        "Open the Translate.sib file located in the program's folder.",
        "Select the Tools\\Add Language... menu item, set your language name.",
        "Translate English text in Editor and save changes.",
        "Restart the program and select your language.",
        "Send the translated file to",
    };
    // Only the first description is a ClickableLabel; the static_cast below relies on that.
    for (int i = 0; i < 6; ++i) {
        steps_[i] = Label(page, kStepNames[i], QString("Step %1:").arg(i + 1));
        descriptions_[i] = i == 0 ? Link(page, kDescriptionNames[i], descriptions[i])
                                  : Label(page, kDescriptionNames[i], descriptions[i]);
    }
    // descriptions_ holds QLabel pointers, so the first is cast back to reach its clicked signal.
    connect(static_cast<ClickableLabel*>(descriptions_[0]), &ClickableLabel::clicked, this,
            &TfrmPreferences::lblStep1DescClick);
    auto* mail = Link(page, "lblStep6Mail", FromView(maker::kSupportEmail));
    connect(mail, &ClickableLabel::clicked, this, &TfrmPreferences::lblSupportClick);
    lblStep6Mail_ = mail;

    auto* guide = Link(page, "lblTranslateGuide",
                       "Detailed Guide: How to translate the program and become famous");
    guide->setAlignment(Qt::AlignRight);
    connect(guide, &ClickableLabel::clicked, this, &TfrmPreferences::lblTranslateGuideClick);
    lblTranslateGuide_ = guide;

    // FillLanguages blocks this signal while it refills, so refilling never changes the active
    // language.
    connect(cmbLanguage_, &QComboBox::currentIndexChanged, this,
            &TfrmPreferences::cmbLanguageChange);
    return page;
}

QWidget* TfrmPreferences::BuildSubscriptionPage() {
    auto* page = new QWidget;
    page->setObjectName("tsSubscription");
    auto* picture = Label(page, "imgSubscription", {});
    picture->setPixmap(Picture("welcomeSubscribe").pixmap(QSize(48, 48), devicePixelRatio()));
    picture->setGeometry(kMargin, 16, 48, 48);

    auto* caption = Link(page, "lblCaptionSubscription", "Subscribe and Stay Informed !", false);
    SetBold(caption);
    auto* text = Link(page, "lblSubscriptionText",
                      "Be the first who knows about our news and future plans! Start to benefit "
                      "from this information.",
                      false);
    // Resets the navy that Link applied, so the body reads as normal text while staying clickable.
    SetColor(text, palette().color(QPalette::WindowText));
    auto* now = Link(page, "lblSubscribeNow", "Subscribe now...");
    // All three subscription labels open the same link.
    for (ClickableLabel* label : {caption, text, now})
        connect(label, &ClickableLabel::clicked, this,
                &TfrmPreferences::lblCaptionSubscriptionClick);
    lblCaptionSubscription_ = caption;
    lblSubscriptionText_ = text;
    lblSubscribeNow_ = now;
    return page;
}

QWidget* TfrmPreferences::BuildAboutPage() {
    auto* page = new QWidget;
    page->setObjectName("tsAbout");
    auto* picture = Label(page, "imgProgram", {});
    picture->setPixmap(ProgramIcon(applicationTitle_).pixmap(QSize(64, 64), devicePixelRatio()));
    // The picture sits at the page's right edge, at x 476 - 12 - 64 = 400.
    picture->setGeometry(kPageWidth - kMargin - 64, 16, 64, 64);

    auto* name = Label(page, "lblNameProgram", {});
    SetBold(name, 4);
    lblVersion_ = Label(page, "lblVersion", {});
    auto* guide = Link(page, "lblGuideLink", "How to use the program?");
    connect(guide, &ClickableLabel::clicked, this, &TfrmPreferences::lblGuideLinkClick);
    lblGuideLink_ = guide;
    auto* maker = Label(page, "lblMaker", "Morvane");
    SetBold(maker);
    auto* web = Link(page, "Label4", FromView(maker::kHomePage));
    connect(web, &ClickableLabel::clicked, this, &TfrmPreferences::Label4Click);
    auto* support = Link(page, "lblSupport", FromView(maker::kSupportEmail));
    connect(support, &ClickableLabel::clicked, this, &TfrmPreferences::lblSupportClick);
    auto* faq = Link(page, "lblFAQ", "FAQ");
    connect(faq, &ClickableLabel::clicked, this, &TfrmPreferences::lblFAQClick);
    // This order is the vertical order in LayoutPages; the name must stay first for the
    // constructor.
    aboutColumn_ = {name, lblVersion_, guide, maker, web, support, faq};
    return page;
}

void TfrmPreferences::SetLinks(const PreferencesLinks& links) {
    links_ = links;
    // Only the guide link's visibility is set here; the targets are read from links_ at click
    // time.
    lblGuideLink_->setVisible(links.showGuideLink);
}

void TfrmPreferences::FillLanguages() {
    // QSignalBlocker stops clear and setCurrentIndex from emitting currentIndexChanged, which
    // would call SetActiveLanguage.
    const QSignalBlocker quiet(cmbLanguage_);
    cmbLanguage_->clear();
    cmbLanguage_->addItems(languages_.LanguageNames());
    // Languages count from 1 and combo rows from 0; an ActiveLanguage of 0 would give -1, with no
    // row selected.
    cmbLanguage_->setCurrentIndex(languages_.ActiveLanguage() - 1);
}

void TfrmPreferences::LayoutSteps() {
    // Rows start 8 pixels below the wrapped intro text: an intro ending at 98 puts rows at 106,
    // 126, 146 and so on.
    int y = lblTranslateInfo_->geometry().bottom() + 1 + 8;
    for (size_t i = 0; i < steps_.size(); ++i, y += kStepRowHeight) {
        Place(steps_[i], kMargin + 8, y);
        // Each description starts 3 pixels right of its own step label, so a longer translated
        // step label moves only that row.
        Place(descriptions_[i], steps_[i]->x() + steps_[i]->width() + kStepGap, y);
    }
    QLabel* last = descriptions_.back();
    // The mail address follows the last description on the same row.
    Place(lblStep6Mail_, last->x() + last->width() + kStepGap, last->y());
}

void TfrmPreferences::LayoutPages() {
    // Language.
    Place(lblSelectLanguage_, kMargin, 12);
    cmbLanguage_->setGeometry(kMargin, 30, 180, 22);
    Place(lblAuthorName_, cmbLanguage_->geometry().right() + 10, 34);
    // The intro wraps within the page width minus both margins, 452 pixels.
    PlaceWrapped(lblTranslateInfo_, kMargin, 66, kPageWidth - 2 * kMargin);
    LayoutSteps();
    // Right-aligned at the bottom; a text wider than the page wraps.
    lblTranslateGuide_->setWordWrap(false);
    lblTranslateGuide_->adjustSize();
    // Only a guide text wider than 452 pixels wraps; a shorter one keeps its natural width.
    if (lblTranslateGuide_->width() > kPageWidth - 2 * kMargin) {
        lblTranslateGuide_->setWordWrap(true);
        lblTranslateGuide_->resize(kPageWidth - 2 * kMargin,
                                   lblTranslateGuide_->heightForWidth(kPageWidth - 2 * kMargin));
    }
    // Anchored to the page's bottom-right corner with a 12-pixel margin, so its top depends on its
    // wrapped height.
    lblTranslateGuide_->move(kPageWidth - kMargin - lblTranslateGuide_->width(),
                             kPageHeight - kMargin - lblTranslateGuide_->height());

    // Subscription, beside its picture.
    const int textLeft = kMargin + 48 + 12;
    const int textWidth = kPageWidth - textLeft - kMargin;
    Place(lblCaptionSubscription_, textLeft, 18);
    const int textBottom =
        PlaceWrapped(lblSubscriptionText_, textLeft,
                     lblCaptionSubscription_->geometry().bottom() + 9, textWidth);
    Place(lblSubscribeNow_, textLeft, textBottom + 12);

    // About: one column, a gap before the maker.
    int y = 16;
    for (QLabel* label : aboutColumn_) {
        // Matched by object name: the maker label gets 16 extra pixels above it, separating the
        // maker's block from the program's.
        if (label->objectName() == "lblMaker")
            y += 16;
        Place(label, kMargin, y);
        y += label->height() + 6;
    }

    // Uses the same width rule as the other buttons but with a minimum of 80; the button sits 8
    // pixels from the right and bottom edges.
    const int buttonWidth =
        std::max(80, btnClose_->fontMetrics().horizontalAdvance(btnClose_->text()) + 24);
    btnClose_->setGeometry(kClientSize.width() - 8 - buttonWidth, kClientSize.height() - 8 - 26,
                           buttonWidth, 26);
}

void TfrmPreferences::Retranslate() {
    lblAuthorName_->setText(languages_.Credit());
    // The credit label is placed by its text width, so the layout follows the new credit.
    LayoutPages();
}

void TfrmPreferences::showEvent(QShowEvent* event) {
    // Refilled at each show, so languages loaded after construction appear and the active one is
    // selected.
    FillLanguages();
    LayoutPages();
    // Centred on its own screen, or on the primary screen when it has none yet; the owner's
    // position is not used.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmPreferences::cmbLanguageChange(int index) {
    GuardAction(this, [&] {
        // Index -1 (an empty combo box) leaves the active language alone; otherwise row n selects
        // language n + 1.
        if (index >= 0)
            languages_.SetActiveLanguage(index + 1);
        // Only the step rows are placed again here.
        LayoutSteps();
    });
}

void TfrmPreferences::lblStep1DescClick() {
    // links_ is read at click time; without SetLinks the opener gets an empty path.
    GuardAction(this, [&] { OpenDocument(links_.editorPath); });
}

void TfrmPreferences::lblTranslateGuideClick() {
    GuardAction(this, [&] { OpenDocument(links_.howToTranslateLink); });
}

void TfrmPreferences::lblGuideLinkClick() {
    GuardAction(this, [&] { OpenDocument(links_.guideLink); });
}

void TfrmPreferences::lblCaptionSubscriptionClick() {
    // The target is the registry link "Subscription", or the home page when that link is missing.
    GuardAction(this, [] { OpenLink("Subscription"); });
}

void TfrmPreferences::Label4Click() {
    GuardAction(this, [] { OpenDocument(std::string(maker::kHomePage)); });
}

void TfrmPreferences::lblFAQClick() {
    GuardAction(this, [] { OpenDocument(std::string(maker::kFaqPage)); });
}

void TfrmPreferences::lblSupportClick() {
    // The subject names the title and the version as this dialog shows it.
    GuardAction(this, [&] { OpenSupportMail(applicationTitle_, lblVersion_->text()); });
}

void TfrmPreferences::btnCloseClick() {
    reject(); // modal result Cancel, as with Esc
}

namespace {

int RunPreferences(QWidget* owner, LanguageHub& languages, const PreferencesLinks& links) {
    ShellApplication* application = ShellApplication::Current();
    // Without a ShellApplication, the title is Qt's application name and the version is read from
    // the running executable.
    const QString title = application ? application->Title() : QCoreApplication::applicationName();
    const QString version = application
                                ? application->VersionText()
                                : QString::fromStdString(GetFileVersionText(ExecutablePath()));
    TfrmPreferences dialog(owner, languages, title, version);
    // Set before exec, so the guide link's visibility and every link click use these values.
    dialog.SetLinks(links);
    return dialog.exec();
}

} // namespace

int ShowPreferences(QWidget* owner, const QString& guideLink, const QString& howToTranslateLink,
                    const QString& editorPath, bool showGuideLink) {
    ShellApplication* application = ShellApplication::Current();
    // Without a ShellApplication there is no language hub, so nothing is shown and the result is
    // Rejected.
    if (!application)
        return QDialog::Rejected;
    return RunPreferences(owner, application->Languages(),
                          {guideLink, howToTranslateLink, editorPath, {}, showGuideLink});
}

int ShowPreferences(QWidget* owner, LanguageHub& dispatcher, const QString& guideLink,
                    const QString& freeOffersLink, const QString& howToTranslateLink,
                    const QString& editorPath) {
    // Takes the hub directly, so a ShellApplication is needed only for the title and version; the
    // guide link always shows.
    return RunPreferences(owner, dispatcher,
                          {guideLink, howToTranslateLink, editorPath, freeOffersLink, true});
}

} // namespace morvane::shell::qt
