// A Result carries either its value or the words of its failure, and a
// failure passes up through functions of other result types unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/errors/result.h"

using morvane::errors::Fail;
using morvane::errors::Result;
using morvane::errors::Status;

namespace {

Result<int> Parse(const std::string& text) {
    // Only non-empty, all-digit text reaches stoi, so no sign is accepted.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return Fail("\"" + text + "\" is not a number.");
    return std::stoi(text);
}

Result<std::string> Doubled(const std::string& text) {
    auto n = Parse(text);
    if (!n)
        return n.Error();
    return std::to_string(*n * 2);
}

Status Check(const std::string& text) {
    auto d = Doubled(text);
    if (!d)
        return std::move(d).Error();
    // Empty braces give a successful Status.
    return {};
}

} // namespace

TEST(ResultTest, CarriesTheValueOrTheFailureThroughEveryLevel) {
    struct Case {
        const char* text;
        bool ok;
        const char* doubled;
        const char* message;
    } cases[] = {
        {"21", true, "42", ""},
        {"", false, "", "\"\" is not a number."},
        {"4x", false, "", "\"4x\" is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Doubled(c.text);
        auto s = Check(c.text);
        ASSERT_EQ(d.Ok(), c.ok);
        EXPECT_EQ(s.Ok(), c.ok);
        if (c.ok) {
            // For "21", Parse gives 21 and Doubled gives "42".
            EXPECT_EQ(*d, c.doubled);
            EXPECT_EQ(d.ValueOr("none"), c.doubled);
        } else {
            EXPECT_EQ(d.Message(), c.message);
            EXPECT_EQ(s.Message(), c.message);
            EXPECT_EQ(d.ValueOr("none"), "none");
        }
    }
}

TEST(ResultTest, HoldsValuesThatOnlyMove) {
    Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
    ASSERT_TRUE(r);
    // The value is taken by moving the Result, since a unique_ptr cannot be copied.
    std::unique_ptr<int> taken = *std::move(r);
    EXPECT_EQ(*taken, 7);
}
