// frmLaunchBurner ("Choose an action"): what to do when the DVD is ready.
// It holds the launch choice (0: start the burner and wait, 1: start the
// burner and record at once, 2: nothing); showing it selects the choice's
// radio button and closing it by either button takes the choice back from
// the radio buttons, so a choice changed and then cancelled is kept.
#pragma once

#include <cstdint>

#include <QtWidgets/QDialog>

#include "shell/qt/language_hub.h"
#include "shell/qt/window_translator.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace morvane::converter::gui {

class TfrmLaunchBurner : public QDialog {
    Q_OBJECT
public:
    TfrmLaunchBurner(QWidget* owner, shell::qt::LanguageHub& languages);

    int32_t LaunchChoice() const { return launchChoice_; }
    void SetLaunchChoice(int32_t choice) { launchChoice_ = choice; }

    // Shows the dialog modally over its owner; true for Continue. CHOICE is
    // shown and receives the choice the dialog was closed with.
    bool Choose(int32_t& choice);

    shell::qt::WindowTranslator& Translator() const { return *translator_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    int32_t launchChoice_ = 0;
    QLabel* lblTitle_ = nullptr;
    QRadioButton* rbWait_ = nullptr;
    QRadioButton* rbAutoStart_ = nullptr;
    QRadioButton* rbNothing_ = nullptr;
    QPushButton* btnContinue_ = nullptr;
    QPushButton* button1_ = nullptr;
    shell::qt::WindowTranslator* translator_ = nullptr;
};

} // namespace morvane::converter::gui
