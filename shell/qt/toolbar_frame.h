// frToolBar: the frame of links along the top of each main window, 27
// pixels high. From left to right: the maker's home page, a new support
// e-mail, the "Freeware" menu of our other programs (pmPrograms), the forum,
// the news, the subscription link and the "How to use the program?" menu
// (pmHowTo). Buttons are 25 x 23 with 15 x 15 pictures; a click on the face
// of a drop-down button pops its menu up at the button's lower left corner.
//
// pmPrograms lists the catalogue's programs other than the running one: an
// installed program is started; one that is not stays disabled unless a
// download handler is set and the entry has an installer. The marks are
// rebuilt when the session bus says a program was installed.
#pragma once

#include <functional>

#include <QtCore/QString>
#include <QtWidgets/QFrame>

#include "shell/program_catalogue.h"
#include "shell/qt/window_translator.h"

class QMenu;
class QToolButton;

namespace morvane::shell::qt {

class InstallNotifier;
class LanguageHub;

class TfrToolBar : public QFrame {
    Q_OBJECT
public:
    // CATALOGUEFILE: empty for the installation's Programs.xml.
    TfrToolBar(QWidget* parent, LanguageHub& languages, QString applicationTitle,
               QString catalogueFile = {});

    // The guide link ("GuideLink"), set by the main window after construction.
    void SetGuideLink(const QString& link) { guideLink_ = link; }
    const QString& GuideLink() const { return guideLink_; }

    QToolButton* Button(const QString& objectName) const;
    QMenu* ProgramsMenu() const { return pmPrograms_; }
    QMenu* HowToMenu() const { return pmHowTo_; }
    WindowTranslator& Translator() const { return *translator_; }
    const ProgramCatalogue& Catalogue() const { return catalogue_; }
    InstallNotifier& Notifier() const { return *notifier_; }

    // The download step: called for a program that is not installed but has
    // an installer; such entries are enabled once a handler is set.
    using DownloadHandler = std::function<void(const CatalogueEntry& entry)>;
    void SetDownloadHandler(DownloadHandler handler);

    // Where a program beside the running one is looked for (the program's
    // folder unless set).
    void SetProgramFolder(const QString& folder);

public slots:
    // Rebuilds pmPrograms with the installed marks of now.
    void RebuildPrograms();

private slots:
    void tbtnHomeClick();
    void tbtnSupportClick();
    void tbtnProgramsClick();
    void tbtnForumClick();
    void tbtnNewsClick();
    void tbtnSubscriptionClick();
    void tbtnHowToClick();
    void miHowToUseClick();
    void miHowToUninstallClick();
    void Retranslate();

private:
    QToolButton* AddButton(const char* name, const QString& hint);
    void StartProgram(const CatalogueEntry& entry);

    QString applicationTitle_;
    QString guideLink_;
    QString programFolder_;
    ProgramCatalogue catalogue_;
    DownloadHandler downloadHandler_;
    QMenu* pmPrograms_ = nullptr;
    QMenu* pmHowTo_ = nullptr;
    WindowTranslator* translator_ = nullptr;
    InstallNotifier* notifier_ = nullptr;
};

// Pops MENU up at BUTTON's lower left corner.
void PopUpAtLowerLeft(QToolButton* button, QMenu* menu);

} // namespace morvane::shell::qt
