// Opening documents, links and the support e-mail from the windows. Every
// opening goes through one replaceable opener (the desktop's default
// application through shell::OpenDocument unless replaced), so tests can
// see what a click would open.
#pragma once

#include <functional>
#include <string>

#include <QtCore/QString>

namespace morvane::shell::qt {

using DocumentOpener = std::function<void(const std::string& text)>;

// Hands TEXT (a path, a folder, a web or mailto address) to the opener. An
// empty text still goes there; the desktop then opens nothing.
void OpenDocument(const std::string& text);
void OpenDocument(const QString& text);

// Opens the link NAME: the string value NAME of the local machine's
// SOFTWARE\Morvane\Links, else the maker's home page. Throws
// shell::ERegistryException when that value is not a string.
void OpenLink(const std::string& name);

// The new support e-mail: mailto: the support address, with the subject
// "TITLE VERSION" and a short greeting as body, both fully percent-encoded
// (so a title with "&", "?" or "#" cannot cut the address) and the body's
// line feeds written as CR LF.
QString SupportMailText(const QString& applicationTitle, const QString& versionText);
void OpenSupportMail(const QString& applicationTitle, const QString& versionText);

// Replaces the opener until the object goes; the previous one comes back.
class ScopedDocumentOpener {
public:
    explicit ScopedDocumentOpener(DocumentOpener opener);
    ~ScopedDocumentOpener();
    ScopedDocumentOpener(const ScopedDocumentOpener&) = delete;
    ScopedDocumentOpener& operator=(const ScopedDocumentOpener&) = delete;

private:
    DocumentOpener previous_;
};

} // namespace morvane::shell::qt
