/*
 * Builds a fixed-size progress dialog with an animation strip across the top, a 0 to 100 bar below
 * it, and one or two buttons placed by LayoutButtons. Every user request (close button, close box,
 * Esc, output button) goes through GuardAction to the handler set with SetHandler. Without a
 * handler, close requests just hide the window and the output button does nothing. ShowWindow
 * centres the dialog on its owner's window only the first time and ties it to that window as a
 * transient, and each show the program makes picks a new animation. Minimising this window
 * minimises the application's other visible windows.
 */
#include "shell/qt/process_window.h"

#include <algorithm>

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "shell/qt/action_guard.h"
#include "shell/qt/animation_choice.h"
#include "shell/qt/animation_view.h"

namespace morvane::shell::qt {

namespace {

constexpr int kClientWidth = 344;
// The animation takes the top 116 rows and the buttons start at row 150, so 25-pixel buttons end
// at 175, leaving 9 pixels below them.
constexpr int kClientHeight = 184;
constexpr int kAnimationHeight = 116;
constexpr int kMargin = 8;
constexpr int kButtonTop = 150;
constexpr int kButtonHeight = 25;
// Used as a floor: a button whose text needs less than 88 pixels still gets 100, because widthOf
// adds 12 to the hint.
constexpr int kButtonMinWidth = 100;

} // namespace

// No Qt parent, so this is a top-level window of its own; owner_ is a QPointer that becomes null
// if the owner is destroyed.
TfrmProcess::TfrmProcess(QWidget* owner, LanguageHub& languages, const QString& application)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    owner_ = owner;
    setObjectName("frmProcess");
    setWindowTitle("Conversion process");
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);

    animation_ = new AnimationView(this);
    animation_->setGeometry(0, 0, kClientWidth, kAnimationHeight);

    pbProgress_ = new QProgressBar(this);
    pbProgress_->setObjectName("pbProgress");
    pbProgress_->setRange(0, 100);
    pbProgress_->setValue(0);
    pbProgress_->setTextVisible(false);
    // 10 pixels below the animation and inset by kMargin on both sides: 344 − 2 × 8 = 328 pixels
    // wide.
    pbProgress_->setGeometry(kMargin, kAnimationHeight + 10, kClientWidth - 2 * kMargin, 16);

    btnOutput_ = new QPushButton("Output folder...", this);
    btnOutput_->setObjectName("btnOutput");
    // With autoDefault off, focus alone never makes Enter press this button; keyPressEvent also
    // swallows Enter.
    btnOutput_->setAutoDefault(false);
    connect(btnOutput_, &QPushButton::clicked, this, &TfrmProcess::btnOutputClick);

    btnClose_ = new QPushButton("Close", this);
    btnClose_->setObjectName("btnClose");
    btnClose_->setAutoDefault(false);
    connect(btnClose_, &QPushButton::clicked, this, &TfrmProcess::btnCloseClick);

    // Both are read by FormShow at each show, so replacements must be set before a show to affect
    // it.
    random_ = RandomPercent;
    animationFolder_ = AnimationFolder();

    translator_ = new WindowTranslator(this, languages, application);
    connect(translator_, &WindowTranslator::Translated, this, &TfrmProcess::Retranslate);
    // Laid out here with the untranslated captions; Retranslate and SetCloseButton lay out again
    // when the texts change.
    LayoutButtons();
}

void TfrmProcess::SetupForBurner() {
    forBurner_ = true;
    btnOutput_->hide();
    // The flag is set first because LayoutButtons reads it.
    LayoutButtons();
}

// The output-folder button on the left and the close button on the right, or
// the close button alone in the middle; each as wide as its text needs.
void TfrmProcess::LayoutButtons() {
    auto widthOf = [](QPushButton* button) {
        // A hint of 70 gives 100; a hint of 110 gives 122.
        return std::max(kButtonMinWidth, button->sizeHint().width() + 12);
    };
    const int closeWidth = widthOf(btnClose_);
    if (forBurner_) {
        // Centred: a width of 100 puts the left edge at (344 − 100) / 2 = 122.
        btnClose_->setGeometry((kClientWidth - closeWidth) / 2, kButtonTop, closeWidth,
                               kButtonHeight);
        return;
    }
    btnOutput_->setGeometry(kMargin, kButtonTop, widthOf(btnOutput_), kButtonHeight);
    // Right-aligned 8 pixels from the edge: a width of 100 puts the left edge at 236.
    btnClose_->setGeometry(kClientWidth - kMargin - closeWidth, kButtonTop, closeWidth,
                           kButtonHeight);
}

void TfrmProcess::ShowWindow() {
    if (owner_) {
        QWidget* ownerWindow = owner_->window();
        // Centring happens only once, so later shows keep the spot the user moved the window to.
        if (!placed_) {
            placed_ = true;
            move(ownerWindow->frameGeometry().center() - rect().center());
        }
        // Kept above the owner by the desktop, as a dialog of it.
        create();
        if (QWindow* mine = windowHandle())
            mine->setTransientParent(ownerWindow->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void TfrmProcess::HideWindow() {
    hide();
    // The animation is stopped only here; FormShow starts a new one at the next show.
    animation_->Stop();
}

void TfrmProcess::SetPosition(int percent) {
    // Values out of range are clamped: −5 shows 0 and 130 shows 100.
    pbProgress_->setValue(std::clamp(percent, 0, 100));
}

void TfrmProcess::SetCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TfrmProcess::SetCloseButton(const QString& caption, bool enabled) {
    btnClose_->setText(caption);
    btnClose_->setEnabled(enabled);
    LayoutButtons();
}

void TfrmProcess::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows from the desktop, such as restoring from minimised, are spontaneous and keep the
    // current animation.
    if (!event->spontaneous())
        FormShow();
}

// Every show picks its animation anew.
void TfrmProcess::FormShow() {
    // Without a random source the pick uses 0. The override file is tried first; if it fails to
    // play, the built-in animation with the same number plays instead.
    const int number = AnimationNumber(random_ ? random_() : 0);
    if (!animation_->Play(AnimationFile(number, animationFolder_)))
        animation_->Play(BuiltInAnimation(number));
}

void TfrmProcess::closeEvent(QCloseEvent* event) {
    // The handler decides, and hides the window when it agrees.
    event->ignore();
    if (handler_)
        GuardAction(this, [this] { handler_->CloseRequested(); });
    else
        HideWindow();
}

void TfrmProcess::keyPressEvent(QKeyEvent* event) {
    // Only Esc without modifiers counts; Esc with a modifier goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    // Enter does not press a button by itself here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Overridden so that no rejection closes the dialog on its own; the handler decides, or the window
// is hidden when there is no handler.
void TfrmProcess::reject() {
    if (handler_)
        GuardAction(this, [this] { handler_->EscapePressed(); });
    else
        HideWindow();
}

void TfrmProcess::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only reacts when the change leaves this window minimised; restoring it does not restore the
    // others.
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    // Minimising the progress window minimises the whole application.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && !window->isMinimized() && window->isWindow() &&
            !window->inherits("QMenu"))
            window->showMinimized();
}

void TfrmProcess::btnCloseClick() {
    if (handler_)
        GuardAction(this, [this] { handler_->CloseButtonPressed(); });
    else
        HideWindow();
}

void TfrmProcess::btnOutputClick() {
    if (handler_)
        GuardAction(this, [this] { handler_->OutputFolderPressed(); });
}

// Translated captions can change the buttons' widths.
void TfrmProcess::Retranslate() {
    LayoutButtons();
}

} // namespace morvane::shell::qt
