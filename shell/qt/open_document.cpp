/*
 * Routes every opening of a document, link or support mail through one static, replaceable opener,
 * which hands the text to shell::OpenDocument by default. OpenLink looks its target up by name in
 * the registry, with the maker's home page as fallback. SupportMailText builds a mailto address
 * with a percent-encoded subject and body.
 */
#include "shell/qt/open_document.h"

#include <utility>

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "shell/regedit.h"

namespace morvane::shell::qt {

namespace {

DocumentOpener& CurrentOpener() {
    // A function-local static, built on first use, so replacement and default share one object.
    static DocumentOpener opener = [](const std::string& text) { shell::OpenDocument(text); };
    return opener;
}

// Full percent-encoding of a query value: everything but the unreserved
// characters of RFC 3986, so "&", "=", "?", "#", "+" and spaces never act
// as delimiters.
QString EncodeValue(const QString& value) {
    // Encodes the UTF-8 bytes: "A&B 2" becomes "A%26B%202".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

void OpenDocument(const std::string& text) {
    // An empty opener, for example one installed from an empty function, turns opening into a
    // no-op.
    if (CurrentOpener())
        CurrentOpener()(text);
}

void OpenDocument(const QString& text) {
    OpenDocument(text.toStdString());
}

void OpenLink(const std::string& name) {
    const TRegedit links(shell::kLinksKey, TRegedit::Root::LocalMachine);
    // A missing value yields the home page through ReadString's default.
    OpenDocument(links.ReadString(name, std::string(maker::kHomePage)));
}

QString SupportMailText(const QString& applicationTitle, const QString& versionText) {
    const QString subject = applicationTitle + " " + versionText;
    // CR LF are written directly; after encoding they appear as %0D%0A.
    const QString body = QStringLiteral("Hello Morvane Support\r\n\r\n\r\nBest regards");
    return "mailto:" +
           QString::fromLatin1(maker::kSupportEmail.data(),
                               static_cast<qsizetype>(maker::kSupportEmail.size())) +
           "?Subject=" + EncodeValue(subject) + "&body=" + EncodeValue(body);
}

void OpenSupportMail(const QString& applicationTitle, const QString& versionText) {
    OpenDocument(SupportMailText(applicationTitle, versionText));
}

ScopedDocumentOpener::ScopedDocumentOpener(DocumentOpener opener)
    : previous_(std::exchange(CurrentOpener(), std::move(opener))) {}

ScopedDocumentOpener::~ScopedDocumentOpener() {
    CurrentOpener() = std::move(previous_);
}

} // namespace morvane::shell::qt
