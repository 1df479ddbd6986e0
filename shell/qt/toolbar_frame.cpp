/*
 * Builds a 27-pixel toolbar strip of flat icon buttons: web pages, support mail, subscription, and
 * two drop-down buttons. One drop-down menu lists the other programs of a catalogue and the other
 * holds how-to links. The catalogue is loaded once in the constructor. The program menu is rebuilt
 * whenever the download handler or program folder is set or an install is reported, and it always
 * leaves out the running program. Clicks open documents or start programs inside GuardAction. Only
 * the support tooltip depends on the language, and it is composed again on every translation.
 */
#include "shell/qt/toolbar_frame.h"

#include <cstdio>

#include <QtCore/QProcess>
#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include "platform/maker/addresses.h"
#include "shell/fileversion.h"
#include "shell/folders.h"
#include "shell/qt/action_guard.h"
#include "shell/qt/install_notifier.h"
#include "shell/qt/open_document.h"
#include "shell/qt/pictures.h"
#include "shell/translation/shell_texts.h"

namespace morvane::shell::qt {

namespace {

constexpr int kFrameHeight = 27;
// The frame is 27 pixels high with 2-pixel margins, leaving exactly 23 for the buttons.
constexpr QSize kButtonSize(25, 23);
constexpr QSize kImageSize(15, 15);
// Added to the button width for the two drop-down buttons, making them 37 × 23.
constexpr int kDropDownArrowWidth = 12;

QString FromView(std::string_view text) {
    // Converts using the explicit length, so the view needs no terminating null.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // 4 pixels shorter than a button: 19 pixels high.
    line->setFixedSize(6, kButtonSize.height() - 4);
    return line;
}

} // namespace

void PopUpAtLowerLeft(QToolButton* button, QMenu* menu) {
    // Maps the button's lower-left corner to screen coordinates so the menu opens just below it.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

TfrToolBar::TfrToolBar(QWidget* parent, LanguageHub& languages, QString applicationTitle,
                       QString catalogueFile)
    : QFrame(parent), applicationTitle_(std::move(applicationTitle)),
      programFolder_(QString::fromStdString(ExecutableFolder())) {
    setObjectName("frToolBar");
    setFixedHeight(kFrameHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);

    // Both menus are children of the toolbar, so they are deleted with it.
    pmPrograms_ = new QMenu(this);
    pmPrograms_->setObjectName("pmPrograms");
    pmHowTo_ = new QMenu(this);
    pmHowTo_->setObjectName("pmHowTo");
    QAction* miHowToUse = pmHowTo_->addAction("How to use the program?");
    miHowToUse->setObjectName("miHowToUse");
    QAction* miHowToUninstall = pmHowTo_->addAction("How to uninstall the toolbar?");
    miHowToUninstall->setObjectName("miHowToUninstall");
    connect(miHowToUse, &QAction::triggered, this, &TfrToolBar::miHowToUseClick);
    connect(miHowToUninstall, &QAction::triggered, this, &TfrToolBar::miHowToUninstallClick);

    // The home button's tooltip is the home page address itself; the support tooltip is set in
    // Retranslate.
    QToolButton* home = AddButton("tbtnHome", FromView(maker::kHomePage));
    QToolButton* support = AddButton("tbtnSupport", {});
    layout->addWidget(home);
    layout->addWidget(support);
    layout->addWidget(Separator(this));
    QToolButton* programs = AddButton("tbtnPrograms", "Freeware");
    programs->setMenu(pmPrograms_);
    layout->addWidget(programs);
    layout->addWidget(Separator(this));
    QToolButton* forum = AddButton("tbtnForum", "Forum");
    layout->addWidget(forum);
    layout->addWidget(Separator(this));
    QToolButton* news = AddButton("tbtnNews", "News");
    QToolButton* subscription = AddButton("tbtnSubscription", "Subscribe and stay informed!");
    layout->addWidget(news);
    layout->addWidget(subscription);
    layout->addWidget(Separator(this));
    QToolButton* howTo = AddButton("tbtnHowTo", "How to use the program?");
    howTo->setMenu(pmHowTo_);
    layout->addWidget(howTo);
    // The trailing stretch keeps the buttons packed to the left.
    layout->addStretch(1);

    for (QToolButton* dropDown : {programs, howTo}) {
        // The arrow opens the menu directly; a click on the main part emits clicked, and its slot
        // pops up the same menu.
        dropDown->setPopupMode(QToolButton::MenuButtonPopup);
        dropDown->setFixedSize(kButtonSize.width() + kDropDownArrowWidth, kButtonSize.height());
    }

    connect(home, &QToolButton::clicked, this, &TfrToolBar::tbtnHomeClick);
    connect(support, &QToolButton::clicked, this, &TfrToolBar::tbtnSupportClick);
    connect(programs, &QToolButton::clicked, this, &TfrToolBar::tbtnProgramsClick);
    connect(forum, &QToolButton::clicked, this, &TfrToolBar::tbtnForumClick);
    connect(news, &QToolButton::clicked, this, &TfrToolBar::tbtnNewsClick);
    connect(subscription, &QToolButton::clicked, this, &TfrToolBar::tbtnSubscriptionClick);
    connect(howTo, &QToolButton::clicked, this, &TfrToolBar::tbtnHowToClick);

    // An empty catalogueFile means the default catalogue path.
    const std::string path =
        catalogueFile.isEmpty() ? CatalogueFilePath() : catalogueFile.toStdString();
    std::string error;
    // When loading fails, the error is printed and catalogue_ keeps its existing value; problems
    // found in a loaded catalogue are printed but do not stop construction.
    if (std::optional<ProgramCatalogue> catalogue = LoadProgramCatalogue(path, &error))
        catalogue_ = std::move(*catalogue);
    else
        std::fprintf(stderr, "%s\n", error.c_str());
    for (const std::string& problem : catalogue_.problems)
        std::fprintf(stderr, "%s\n", problem.c_str());

    notifier_ = new InstallNotifier(this);
    // Rebuilding after an install enables the newly installed entry, and a later click starts it
    // directly.
    connect(notifier_, &InstallNotifier::Installed, this, &TfrToolBar::RebuildPrograms);

    translator_ = new WindowTranslator(this, languages, FromView(translation::kShellApplication));
    connect(translator_, &WindowTranslator::Translated, this, &TfrToolBar::Retranslate);
    // Called once here so the support tooltip exists before any language change arrives.
    Retranslate();
    RebuildPrograms();
}

QToolButton* TfrToolBar::AddButton(const char* name, const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize);
    button->setIconSize(kImageSize);
    // The image is looked up by the object name, so renaming a button also changes its picture.
    button->setIcon(Picture(name));
    button->setToolTip(hint);
    // Clicks on the toolbar do not take focus from the window's other controls.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* TfrToolBar::Button(const QString& objectName) const {
    // Looks a button up by object name; the result is null if no child has that name.
    return findChild<QToolButton*>(objectName);
}

void TfrToolBar::Retranslate() {
    // The support hint is composed: the translated prefix, then the address.
    Button("tbtnSupport")
        ->setToolTip(
            PlainToolTip(QString::fromStdString(shell::Text(translation::kSupportHintPrefix)) +
                         FromView(maker::kSupportEmail)));
}

void TfrToolBar::SetDownloadHandler(DownloadHandler handler) {
    downloadHandler_ = std::move(handler);
    RebuildPrograms();
}

void TfrToolBar::SetProgramFolder(const QString& folder) {
    programFolder_ = folder;
    RebuildPrograms();
}

void TfrToolBar::RebuildPrograms() {
    GuardAction(window(), [&] {
        // Removes the old actions before each entry gets a new action and connection.
        pmPrograms_->clear();
        for (const CatalogueEntry& entry : catalogue_.entries) {
            // Matches by exact equality of the entry name and the application title.
            if (QString::fromStdString(entry.name) == applicationTitle_)
                continue; // the running program
            QAction* action = pmPrograms_->addAction(QString::fromStdString(entry.caption));
            action->setObjectName("miProgram" + QString::fromStdString(entry.name));
            action->setIcon(ProgramIcon(QString::fromStdString(entry.name)));
            const bool installed =
                !InstalledProgramPath(entry, programFolder_.toStdString()).empty();
            const bool downloadable = downloadHandler_ && !entry.installerUrl.empty();
            action->setProperty("installed", installed);
            // Without a download handler, an uninstalled entry is disabled even if it has an
            // installer address.
            action->setEnabled(installed || downloadable);
            // The lambda holds its own copy of the entry.
            connect(action, &QAction::triggered, this, [this, entry] { StartProgram(entry); });
        }
    });
}

void TfrToolBar::StartProgram(const CatalogueEntry& entry) {
    GuardAction(window(), [&] {
        // Checked again at click time, since the program may have been installed or removed after
        // the menu was built.
        const std::string program = InstalledProgramPath(entry, programFolder_.toStdString());
        if (!program.empty()) {
            // Started directly, without a shell; it runs on its own.
            QProcess::startDetached(QString::fromStdString(program), {});
            return;
        }
        // Otherwise the download handler takes over; if it is absent or the entry has no installer
        // address, the click does nothing.
        if (downloadHandler_ && !entry.installerUrl.empty())
            downloadHandler_(entry);
    });
}

void TfrToolBar::tbtnHomeClick() {
    GuardAction(window(), [] { OpenDocument(std::string(maker::kHomePage)); });
}

void TfrToolBar::tbtnSupportClick() {
    GuardAction(window(), [&] {
        // The version is read from the program file at each click.
        OpenSupportMail(applicationTitle_,
                        QString::fromStdString(GetFileVersionText(ExecutablePath())));
    });
}

void TfrToolBar::tbtnProgramsClick() {
    PopUpAtLowerLeft(Button("tbtnPrograms"), pmPrograms_);
}

void TfrToolBar::tbtnForumClick() {
    GuardAction(window(), [] { OpenDocument(std::string(maker::kForumPage)); });
}

void TfrToolBar::tbtnNewsClick() {
    GuardAction(window(), [] { OpenDocument(std::string(maker::kNewsPage)); });
}

void TfrToolBar::tbtnSubscriptionClick() {
    GuardAction(window(), [] { OpenLink("Subscription"); });
}

void TfrToolBar::tbtnHowToClick() {
    PopUpAtLowerLeft(Button("tbtnHowTo"), pmHowTo_);
}

void TfrToolBar::miHowToUseClick() {
    // Uses guideLink_ as it is at the time of the click.
    GuardAction(window(), [&] { OpenDocument(guideLink_); });
}

void TfrToolBar::miHowToUninstallClick() {
    GuardAction(window(), [] { OpenDocument(std::string(maker::kFaqPage)); });
}

} // namespace morvane::shell::qt
