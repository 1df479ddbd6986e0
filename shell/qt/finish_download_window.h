// frmFinishDownload: the burner's thank-you window after a program of the
// catalogue has been downloaded, before its installer runs (client 361 x
// 167, dialog border, centred on its owner, "Thank you for downloading!").
// On a picture background three lines advertise our video converter; they
// and "Learn more..." open the link stored under "Converter"; "Continue"
// closes the window. Its modal result is always Cancel.
#pragma once

#include <vector>

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;

namespace morvane::shell::qt {

class LanguageHub;
class WindowTranslator;

// The link the advertisement opens (a value of the local machine's Links key).
inline constexpr const char* kConverterLinkName = "Converter";

class TfrmFinishDownload : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kClientSize{361, 167};

    TfrmFinishDownload(QWidget* owner, LanguageHub& languages);

    WindowTranslator& Translator() const { return *translator_; }

public slots:
    // The window closes with Cancel, however it is closed.
    void done(int result) override;

private slots:
    void lblAdvertClick();
    void btnLearnMoreClick();
    void Layout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QLabel*> lines_;
    QPushButton* learnMore_ = nullptr;
    QPushButton* continue_ = nullptr;
    WindowTranslator* translator_ = nullptr;
};

// Shows the thank-you window modally over OWNER; returns QDialog::Rejected
// (Cancel) whichever way it was closed.
int ShowFinishDownload(QWidget* owner, LanguageHub& languages);

} // namespace morvane::shell::qt
