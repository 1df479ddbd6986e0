// frmBurningOptions: the recorder (cbRecorder, each entry with the engine's
// device index beside it), the disc title (edTitle) and whether the disc is
// ejected after a successful burn (chEject); "OK" (btnDownload) closes it.
// The dialog stores nothing: the main window fills it and the job reads it.
// A choice in the recorder list takes effect at once (the main window
// connects recorderChosen).
#pragma once

#include <QtWidgets/QDialog>

#include "burner/views.h"
#include "shell/qt/window_translator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morvane::burner::gui {

class TfrmBurningOptions : public QDialog, public OptionsView {
    Q_OBJECT
public:
    TfrmBurningOptions(QWidget* owner, shell::qt::LanguageHub& languages,
                       const QString& applicationTitle);

    // Shows the disc-title row and the dialog, modally; the modal result.
    int ShowOptions();

    // OptionsView.
    void ClearRecorders() override;
    void AddRecorder(const std::string& name, int deviceIndex) override;
    int RecorderCount() const override;
    void SelectRecorder(int position) override;
    int SelectedRecorderIndex() const override;
    std::string DiscTitle() const override;
    bool EjectAfterBurning() const override;
    void SetEjectAfterBurning(bool eject) override;

    QComboBox* Recorders() const { return cbRecorder_; }
    shell::qt::WindowTranslator& Translator() const { return *translator_; }

signals:
    // The user picked an entry of the recorder list.
    void recorderChosen();

private slots:
    void btnDownloadClick();
    void Retranslate();

private:
    void Layout();

    QLabel* lblRecorder_ = nullptr;
    QComboBox* cbRecorder_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QLineEdit* edTitle_ = nullptr;
    QCheckBox* chEject_ = nullptr;
    QPushButton* btnDownload_ = nullptr;
    shell::qt::WindowTranslator* translator_ = nullptr;
};

} // namespace morvane::burner::gui
