/*
 * Builds the fixed-size burning options dialog by hand and serves it to the session as an
 * OptionsView. The main window fills the recorder list through ClearRecorders and AddRecorder, the
 * user picks a recorder and edits the title, and the job later reads the selection, title and
 * eject flag back. Each recorder entry keeps the engine's device index as item data, so a list
 * position and a device index can differ. After a language change the window translator calls
 * Retranslate, which runs Layout again so the OK button fits its new text.
 */
#include "burner/gui/burning_options.h"

#include <algorithm>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace morvane::burner::gui {

namespace {

constexpr int kClientWidth = 339;
constexpr int kClientHeight = 219;
constexpr int kMargin = 10;

} // namespace

TfrmBurningOptions::TfrmBurningOptions(QWidget* owner, shell::qt::LanguageHub& languages,
                                       const QString& applicationTitle)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("frmBurningOptions");
    setWindowTitle(applicationTitle);
    // Because the size is fixed, the absolute geometry set in Layout is all the sizing the dialog
    // gets.
    setFixedSize(kClientWidth, kClientHeight);

    lblRecorder_ = new QLabel("Recorder:", this);
    lblRecorder_->setObjectName("lblRecorder");
    cbRecorder_ = new QComboBox(this);
    cbRecorder_->setObjectName("cbRecorder");
    cbRecorder_->setEditable(false);
    lblRecorder_->setBuddy(cbRecorder_);
    // activated is emitted only for a choice the user makes, not for setCurrentIndex, so a
    // SelectRecorder call from code does not call back into the main window.
    connect(cbRecorder_, &QComboBox::activated, this, &TfrmBurningOptions::recorderChosen);

    lblTitle_ = new QLabel("Disc title:", this);
    lblTitle_->setObjectName("lblTitle");
    edTitle_ = new QLineEdit(this);
    edTitle_->setObjectName("edTitle");
    lblTitle_->setBuddy(edTitle_);

    chEject_ = new QCheckBox("Eject the disc after the burn is complete", this);
    chEject_->setObjectName("chEject");

    btnDownload_ = new QPushButton("OK", this);
    btnDownload_->setObjectName("btnDownload");
    // As the default button of a QDialog, it is pressed by Enter in the title field, which accepts
    // the dialog.
    btnDownload_->setDefault(true);
    connect(btnDownload_, &QPushButton::clicked, this, &TfrmBurningOptions::btnDownloadClick);

    translator_ = new shell::qt::WindowTranslator(this, languages, "Torvesk");
    connect(translator_, &shell::qt::WindowTranslator::Translated, this,
            &TfrmBurningOptions::Retranslate);
    Layout();
}

// Labels above their fields, the eject box and OK along the bottom.
void TfrmBurningOptions::Layout() {
    const int fieldWidth = kClientWidth - 2 * kMargin;
    lblRecorder_->setGeometry(kMargin, 10, fieldWidth, 16);
    cbRecorder_->setGeometry(kMargin, 28, fieldWidth, 24);
    lblTitle_->setGeometry(kMargin, 60, fieldWidth, 16);
    edTitle_->setGeometry(kMargin, 78, fieldWidth, 23);
    chEject_->setGeometry(kMargin, kClientHeight - 62, fieldWidth, 20);
    // The button is at least 80 pixels wide, or its hint plus 8 when a translation is longer. A
    // hint of 90 gives 98, placed at x = 339 - 10 - 98 = 231.
    const int okWidth = std::max(80, btnDownload_->sizeHint().width() + 8);
    btnDownload_->setGeometry(kClientWidth - kMargin - okWidth, kClientHeight - 35, okWidth, 25);
}

int TfrmBurningOptions::ShowOptions() {
    lblTitle_->setVisible(true);
    edTitle_->setVisible(true);
    return exec();
}

void TfrmBurningOptions::ClearRecorders() {
    cbRecorder_->clear();
}

void TfrmBurningOptions::AddRecorder(const std::string& name, int deviceIndex) {
    cbRecorder_->addItem(QString::fromStdString(name), deviceIndex);
}

int TfrmBurningOptions::RecorderCount() const {
    return cbRecorder_->count();
}

void TfrmBurningOptions::SelectRecorder(int position) {
    cbRecorder_->setCurrentIndex(position);
}

int TfrmBurningOptions::SelectedRecorderIndex() const {
    const QVariant data = cbRecorder_->currentData();
    // Returns -1 when the list is empty or nothing is current, because currentData is then
    // invalid.
    return data.isValid() ? data.toInt() : -1;
}

std::string TfrmBurningOptions::DiscTitle() const {
    return edTitle_->text().toStdString();
}

bool TfrmBurningOptions::EjectAfterBurning() const {
    return chEject_->isChecked();
}

void TfrmBurningOptions::SetEjectAfterBurning(bool eject) {
    chEject_->setChecked(eject);
}

void TfrmBurningOptions::btnDownloadClick() {
    accept();
}

void TfrmBurningOptions::Retranslate() {
    Layout();
}

} // namespace morvane::burner::gui
