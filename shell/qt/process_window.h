// frmProcess: the progress window of both applications. An animation across
// the top (FlashPlayerControl1, 344 x 116), the bar pbProgress (0 to 100),
// and below it btnOutput ("Output folder...") and btnClose, whose caption
// the application sets ("Stop" while busy, "Close" otherwise, from its own
// string table). 344 x 184 client pixels, fixed border, minimise box,
// centred on its owner; not modal. It is a window of its own kept above its
// owner (not the owner's child), so it stays usable while the application
// disables the owner for the time of a run; the owner deletes it.
//
// The window draws what it is told and hands every user request to its
// handler, which holds the rules: the close button, the close box and Esc.
// The handler hides the window (HideWindow) when it agrees to a close.
// Minimising the window minimises the whole application.
//
// The converter shows the output-folder button; the burner calls
// SetupForBurner, which hides it and centres the close button.
#pragma once

#include <functional>

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include "shell/qt/window_translator.h"

class QProgressBar;
class QPushButton;

namespace morvane::shell::qt {

class AnimationView;

class ProcessWindowHandler {
public:
    virtual void CloseButtonPressed() = 0;
    // The close box (or another close request of the desktop).
    virtual void CloseRequested() = 0;
    virtual void EscapePressed() = 0;
    virtual void OutputFolderPressed() {}

protected:
    ~ProcessWindowHandler() = default;
};

class TfrmProcess : public QDialog {
    Q_OBJECT
public:
    // APPLICATION names the translation file's section ("Ambrel",
    // "Torvesk"): [APPLICATION/frmProcess].
    TfrmProcess(QWidget* owner, LanguageHub& languages, const QString& application);

    void SetHandler(ProcessWindowHandler* handler) { handler_ = handler; }
    // Hides btnOutput and centres btnClose.
    void SetupForBurner();

    // What the application shows.
    void ShowWindow(); // not modal; centred on the owner the first time
    void HideWindow();
    void SetPosition(int percent);
    void SetCaption(const QString& caption);
    void SetCloseButton(const QString& caption, bool enabled);

    // Where override animations are looked for (AnimationFolder() unless
    // set), and the random number 0 .. 99 that picks one (RandomPercent()
    // unless set); both for tests.
    void SetAnimationFolder(const QString& folder) { animationFolder_ = folder; }
    void SetRandomSource(std::function<int()> random) { random_ = std::move(random); }

    QProgressBar* Bar() const { return pbProgress_; }
    QPushButton* CloseButton() const { return btnClose_; }
    QPushButton* OutputButton() const { return btnOutput_; }
    AnimationView* Animation() const { return animation_; }
    WindowTranslator& Translator() const { return *translator_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private slots:
    void btnCloseClick();
    void btnOutputClick();
    void Retranslate();

private:
    void LayoutButtons();
    void FormShow();

    QPointer<QWidget> owner_;
    ProcessWindowHandler* handler_ = nullptr;
    AnimationView* animation_ = nullptr;
    QProgressBar* pbProgress_ = nullptr;
    QPushButton* btnOutput_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    WindowTranslator* translator_ = nullptr;
    QString animationFolder_;
    std::function<int()> random_;
    bool forBurner_ = false;
    bool placed_ = false;
};

} // namespace morvane::shell::qt
