// frmPreferences: the language choice, how to make a translation, the
// newsletter, and the program's name, version and the maker's contacts, on
// three pages ("Language", "Subscription", "About"). Choosing a language
// makes it active at once in every window that follows the dispatcher.
#pragma once

#include <array>

#include <QtWidgets/QDialog>

#include "shell/qt/window_translator.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace morvane::shell::qt {

class ClickableLabel;

// The texts the dialog's caller gives it.
struct PreferencesLinks {
    QString guideLink;          // "How to use the program?"
    QString howToTranslateLink; // the detailed translation guide
    QString editorPath;         // the language editor program
    QString freeOffersLink;     // the burner's fourth link; no control opens it
    bool showGuideLink = true;
};

class TfrmPreferences : public QDialog {
    Q_OBJECT
public:
    // APPLICATIONTITLE goes into lblNameProgram, "v " + VERSIONTEXT into
    // lblVersion.
    TfrmPreferences(QWidget* owner, LanguageHub& languages, const QString& applicationTitle,
                    const QString& versionText);

    void SetLinks(const PreferencesLinks& links);
    const PreferencesLinks& Links() const { return links_; }
    WindowTranslator& Translator() const { return *translator_; }

    // Fills cmbLanguage with the dispatcher's languages and selects the
    // active one (done on every show).
    void FillLanguages();
    // Step N's description starts 3 pixels right of its step label.
    void LayoutSteps();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void cmbLanguageChange(int index);
    void lblStep1DescClick();
    void lblTranslateGuideClick();
    void lblGuideLinkClick();
    void lblCaptionSubscriptionClick();
    void Label4Click();
    void lblFAQClick();
    void lblSupportClick();
    void btnCloseClick();
    void Retranslate();

private:
    QWidget* BuildLanguagePage();
    QWidget* BuildSubscriptionPage();
    QWidget* BuildAboutPage();
    void LayoutPages();

    LanguageHub& languages_;
    QString applicationTitle_;
    PreferencesLinks links_;
    QTabWidget* pages_ = nullptr;
    QComboBox* cmbLanguage_ = nullptr;
    QLabel* lblSelectLanguage_ = nullptr;
    QLabel* lblAuthorName_ = nullptr;
    QLabel* lblTranslateInfo_ = nullptr;
    std::array<QLabel*, 6> steps_{};
    std::array<QLabel*, 6> descriptions_{};
    QLabel* lblStep6Mail_ = nullptr;
    QLabel* lblTranslateGuide_ = nullptr;
    QLabel* lblCaptionSubscription_ = nullptr;
    QLabel* lblSubscriptionText_ = nullptr;
    QLabel* lblSubscribeNow_ = nullptr;
    std::vector<QLabel*> aboutColumn_;
    QLabel* lblVersion_ = nullptr;
    QLabel* lblGuideLink_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    WindowTranslator* translator_ = nullptr;
};

// Opens the dialog modally over OWNER with the application's dispatcher and
// returns its modal result (the converter's form).
int ShowPreferences(QWidget* owner, const QString& guideLink, const QString& howToTranslateLink,
                    const QString& editorPath, bool showGuideLink);
// The burner's form: its dispatcher, and a fourth link.
int ShowPreferences(QWidget* owner, LanguageHub& dispatcher, const QString& guideLink,
                    const QString& freeOffersLink, const QString& howToTranslateLink,
                    const QString& editorPath);

} // namespace morvane::shell::qt
