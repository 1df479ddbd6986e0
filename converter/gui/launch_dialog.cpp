/*
 * Builds the modal launch dialog with its three radio buttons and carries the launch choice in and
 * out. Choose stores the caller's choice, showEvent checks the matching button, and done, which
 * runs on Continue and on Cancel alike, reads the checked button back. So Choose always writes the
 * dialog's final choice to its argument and returns only whether it was accepted.
 */
#include "converter/gui/launch_dialog.h"

#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "converter/burner_launch.h"
#include "converter/texts.h"

namespace morvane::converter::gui {

namespace {

QString Built(const shell::TextId& id) {
    // The text starts as the TextId's English, read with its explicit size, so it need not end in
    // a null.
    return QString::fromUtf8(id.english.data(), static_cast<qsizetype>(id.english.size()));
}

} // namespace

TfrmLaunchBurner::TfrmLaunchBurner(QWidget* owner, shell::qt::LanguageHub& languages)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("frmLaunchBurner");
    setWindowTitle(Built(texts::kLaunchCaption));
    setModal(true);

    lblTitle_ = new QLabel(Built(texts::kLaunchTitle), this);
    lblTitle_->setObjectName("lblTitle");
    QFont bold = lblTitle_->font();
    bold.setBold(true);
    lblTitle_->setFont(bold);

    rbWait_ = new QRadioButton(Built(texts::kLaunchWait), this);
    rbWait_->setObjectName("rbWait");
    rbAutoStart_ = new QRadioButton(Built(texts::kLaunchAutoStart), this);
    rbAutoStart_->setObjectName("rbAutoStart");
    rbNothing_ = new QRadioButton(Built(texts::kLaunchNothing), this);
    rbNothing_->setObjectName("rbNothing");

    btnContinue_ = new QPushButton(Built(texts::kLaunchContinue), this);
    btnContinue_->setObjectName("btnContinue");
    // Continue is the default button, so Enter accepts.
    btnContinue_->setDefault(true);
    btnContinue_->setMinimumWidth(75);
    button1_ = new QPushButton(Built(texts::kLaunchCancel), this);
    button1_->setObjectName("Button1");
    button1_->setMinimumWidth(75);
    connect(btnContinue_, &QPushButton::clicked, this, &QDialog::accept);
    connect(button1_, &QPushButton::clicked, this, &QDialog::reject);

    auto* choices = new QVBoxLayout;
    // The choices are indented 12 pixels under the bold title.
    choices->setContentsMargins(12, 2, 0, 0);
    choices->setSpacing(6);
    for (QRadioButton* button : {rbWait_, rbAutoStart_, rbNothing_})
        choices->addWidget(button);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnContinue_);
    buttons->addWidget(button1_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(lblTitle_);
    layout->addLayout(choices);
    layout->addSpacing(4);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // A fixed dialog border: the size follows the texts of the language.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    translator_ = new shell::qt::WindowTranslator(this, languages, "Ambrel");
}

bool TfrmLaunchBurner::Choose(int32_t& choice) {
    launchChoice_ = choice;
    // exec blocks until accept or reject; done has already refreshed launchChoice_ by the time it
    // returns.
    const bool accepted = exec() == QDialog::Accepted;
    choice = launchChoice_;
    return accepted;
}

void TfrmLaunchBurner::showEvent(QShowEvent* event) {
    // Any value other than kLaunchWait or kLaunchAutoStart selects rbNothing_, so a stored choice
    // out of range shows as nothing.
    QRadioButton* chosen = launchChoice_ == kLaunchWait        ? rbWait_
                           : launchChoice_ == kLaunchAutoStart ? rbAutoStart_
                                                               : rbNothing_;
    chosen->setChecked(true);
    chosen->setFocus();
    QDialog::showEvent(event);
    // Centred on the main window.
    if (QWidget* owner = parentWidget()) {
        // The frame's centre is matched to the owner's: a 300-wide dialog over an owner centred at
        // x 500 gets its left edge at 350.
        QRect area = frameGeometry();
        area.moveCenter(owner->frameGeometry().center());
        move(area.topLeft());
    }
}

void TfrmLaunchBurner::done(int result) {
    // Checked from first to last; the last case also covers no button checked.
    launchChoice_ = rbWait_->isChecked()        ? kLaunchWait
                    : rbAutoStart_->isChecked() ? kLaunchAutoStart
                                                : kLaunchNothing;
    QDialog::done(result);
}

} // namespace morvane::converter::gui
