/*
 * Checks the support mail address and the routing of every opening. The subject and body are
 * percent-encoded, so parsing the address back yields exactly the title and version, and the body.
 * OpenLink reads a link from machine settings under the links key and falls back to the maker's
 * home page when none is stored. Paths, URLs and mails all reach the same opener, which the
 * fixture records in opened.
 */
#include "shell/qt/open_document.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include "platform/maker/addresses.h"
#include "shell/open_document.h"
#include "tests/shell/qt/qt_test_support.h"

namespace morvane::shell::qt::test {
namespace {

struct MailCase {
    const char* what;
    QString title;
    QString version;
    QString subject; // as encoded in the address
    friend void PrintTo(const MailCase& c, std::ostream* os) { *os << c.what; }
};

class SupportMail : public ::testing::TestWithParam<MailCase> {};

// The subject and body are fully percent-encoded: a title with spaces, "&",
// "?", "#" or "=" cannot end the subject early or add a parameter.
TEST_P(SupportMail, EncodesTheSubjectAndBodyFully) {
    const MailCase& c = GetParam();
    const QString text = SupportMailText(c.title, c.version);
    EXPECT_EQ(text, "mailto:support@morvane.example.org?Subject=" + c.subject +
                        "&body=Hello%20Morvane%20Support%0D%0A%0D%0A%0D%0ABest%20regards");
    // A mail program reads back exactly the title and version, and the body.
    const QUrlQuery query(QUrl(text).query());
    // There must be exactly two items. An unencoded ampersand in the title would have split off a
    // third.
    ASSERT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("Subject", QUrl::FullyDecoded), c.title + " " + c.version);
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              "Hello Morvane Support\r\n\r\n\r\nBest regards");
}

// Each case covers characters that could break the address: spaces, the ampersand, the delimiters
// ?, =, # and +, and non-ASCII letters encoded byte by byte as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    OpenDocument, SupportMail,
    ::testing::Values(
        MailCase{"spaces", "My Video Tool", "1.1.1.113", "My%20Video%20Tool%201.1.1.113"},
        MailCase{"ampersand", "Tom & Jerry DVD", "v 2.0", "Tom%20%26%20Jerry%20DVD%20v%202.0"},
        MailCase{"delimiters", "A?b=c#d+e", "1", "A%3Fb%3Dc%23d%2Be%201"},
        MailCase{"non_ascii", "Größe", "1", "Gr%C3%B6%C3%9Fe%201"}),
    [](const auto& info) { return std::string(info.param.what); });

class OpenLinkTest : public ShellQtTest {};

TEST_F(OpenLinkTest, OpensTheMachineSettingOrTheHomePage) {
    // With no setting stored, the home page opens. The stored name differs from the requested one
    // only in case and is still found.
    OpenLink("Subscription");
    SetMachineString(shell::kLinksKey, "subscription", "https://links.example/subscribe");
    OpenLink("Subscription");
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(maker::kHomePage),
                                                "https://links.example/subscribe"}));
}

TEST_F(OpenLinkTest, EveryOpeningGoesThroughTheOneOpener) {
    // Both the std::string and the QString overloads pass their text on unchanged, spaces and
    // non-ASCII letters included.
    OpenDocument(std::string("/tmp/a folder"));
    OpenDocument(QString("https://example.org/ü"));
    OpenSupportMail("T", "1");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "/tmp/a folder");
    EXPECT_EQ(opened[1], "https://example.org/ü");
    // Only the mailto: prefix is checked here, because the full mail text is covered by
    // SupportMail.
    EXPECT_EQ(opened[2].rfind("mailto:", 0), 0u);
}

} // namespace
} // namespace morvane::shell::qt::test
