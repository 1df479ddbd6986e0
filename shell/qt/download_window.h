// frmDownload: the small window that downloads one file while the user
// watches (client 365 x 154, single border, minimise and close boxes,
// centred on its owner). The upper panel holds a stretched background
// picture, the caption (lblHead) and the message (lblMessage, word-wrapped,
// up to three lines); while a download runs the message gives way to the
// target path (lblOutput, also its hint), the progress track (shTotal) with
// its fill (shPercent) and the text "x KB of y KB" (pnlStatus). Below them
// "Download and install" (default) and "Cancel".
//
// What the buttons do is DownloadWindowCore's: the window only shows what it
// reports and keeps itself responsive while the download runs. Cancel, Esc
// and the close box stop a running download or, before one, close the window
// with Cancel. Minimising the window minimises the whole application.
#pragma once

#include <string>

#include <QtWidgets/QDialog>

#include "shell/net/download_window_core.h"

class QLabel;
class QPushButton;

namespace morvane::shell::qt {

class LanguageHub;
class WindowTranslator;

class TfrmDownload : public QDialog, public net::DownloadView {
    Q_OBJECT
public:
    static constexpr QSize kClientSize{365, 154};

    TfrmDownload(QWidget* owner, LanguageHub& languages, const QString& caption,
                 const QString& message, std::string address, std::string file,
                 net::TransferOptions options = {});

    const net::DownloadWindowCore& Core() const { return core_; }
    // How the window closed: Ok when the file arrived.
    net::DownloadWindowResult Result() const { return result_; }
    WindowTranslator& Translator() const { return *translator_; }

    // The downloading look: the message gives way to the target path, the
    // track, its fill and the status text; "Download and install" is
    // disabled.
    void ShowTransfer();

    // DownloadView.
    void ShowProgress(int fillWidth, const std::string& text) override;
    void ProcessPendingEvents() override;

public slots:
    // Cancel, Esc and the close box.
    void reject() override;

private slots:
    void btnDownloadClick();
    void btnCancelClick();
    void Layout();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    net::DownloadWindowCore core_;
    net::DownloadWindowResult result_ = net::DownloadWindowResult::Cancel;
    QLabel* head_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* output_ = nullptr;
    QWidget* total_ = nullptr;
    QWidget* percent_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* cancel_ = nullptr;
    WindowTranslator* translator_ = nullptr;
    bool minimising_ = false;
};

// Shows the download window modally over OWNER with CAPTION (title and
// lblHead) and MESSAGE, for downloading ADDRESS into FILE; Ok when the file
// arrived whole, Cancel otherwise. The window is made for the call and gone
// after it.
net::DownloadWindowResult ShowDownloadDialog(QWidget* owner, LanguageHub& languages,
                                             const QString& caption, const QString& message,
                                             const std::string& address, const std::string& file,
                                             net::TransferOptions options = {});

} // namespace morvane::shell::qt
