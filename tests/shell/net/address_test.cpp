#include <string>

#include <gtest/gtest.h>

#include "shell/net/encode_for_url.h"
#include "shell/net/url_parser.h"

namespace {

using morvane::shell::net::EncodeForUrl;
using morvane::shell::net::TURLParser;

TEST(URLParser, SplitsHostAndPathAtTheFirstSlashAfterTheScheme) {
    struct Case {
        const char* address;
        const char* host;
        const char* path;
    };
    const Case cases[] = {
        {"http://www.example.org/update/ZEMUpdate.xml", "www.example.org", "/update/ZEMUpdate.xml"},
        {"https://127.0.0.1:8443/update/", "127.0.0.1:8443", "/update/"},
        // No scheme: the whole text up to the first "/" is the host.
        {"127.0.0.1:8080/a/b.gif", "127.0.0.1:8080", "/a/b.gif"},
        {"www.example.org", "www.example.org", "/"},
        {"http://www.example.org", "www.example.org", "/"},
        // Queries, user names and ports are not looked at.
        {"http://user@host:81/x?q=1/2", "user@host:81", "/x?q=1/2"},
        // A "/" right after the scheme is not cut.
        {"http:///only/path", "/only/path", "/"},
        // Only the first "://" counts.
        {"a://b://c/d", "b:", "//c/d"},
        {"", "", "/"},
        {"http://host/a b.txt", "host", "/a b.txt"},
    };
    for (const auto& c : cases) {
        const TURLParser parser(c.address);
        EXPECT_EQ(parser.Address(), c.address);
        EXPECT_EQ(parser.Host(), c.host) << c.address;
        EXPECT_EQ(parser.Path(), c.path) << c.address;
    }
}

TEST(EncodeForUrl, EncodesSpacesAndLineFeedsOnly) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"a b", "a%20b"},
        {"  ", "%20%20"},
        {"line1\nline2", "line1%0d%0aline2"},
        // A carriage return stays, so CR LF becomes CR %0d%0a.
        {"a\r\nb", "a\r%0d%0ab"},
        {"100%20 & ?=/", "100%20%20&%20?=/"},
        {"ünïcode", "ünïcode"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeForUrl(c.text), c.encoded) << c.text;
}

} // namespace
