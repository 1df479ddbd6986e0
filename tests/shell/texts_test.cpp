/*
 * Tests Text and MakeMessage. Text looks up a TextId through the translator set with SetTranslator
 * and falls back to the id's built-in English. MakeMessage builds a Message that remembers its
 * TextId. MapTranslator answers from a map keyed by application, window and key.
 */
#include "shell/texts.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "shell/message.h"

namespace morvane::shell {
namespace {

constexpr TextId kHello{"Ambrel", "frmMain", "IDS_1", "Hello"};
constexpr TextId kOther{"Torvesk", "frmMain", "IDS_1", "Other"};

// Finds texts only by the exact triple, so the same window and key under another application stay
// unanswered.
class MapTranslator final : public Translator {
public:
    std::map<std::tuple<std::string, std::string, std::string>, std::string> texts;

    std::optional<std::string> Find(std::string_view application, std::string_view window,
                                    std::string_view key) const override {
        auto found = texts.find({std::string(application), std::string(window), std::string(key)});
        if (found == texts.end())
            return std::nullopt;
        return found->second;
    }
};

TEST(Texts, TheActiveTranslationWinsAndEnglishFillsItsGaps) {
    EXPECT_EQ(Text(kHello), "Hello");
    MapTranslator german;
    german.texts[{"Ambrel", "frmMain", "IDS_1"}] = "Hallo";
    SetTranslator(&german);
    EXPECT_EQ(Text(kHello), "Hallo");
    // The same key of another application keeps its own text.
    EXPECT_EQ(Text(kOther), "Other");
    // Resetting to null restores the English and keeps the global translator from pointing at
    // german after it goes out of scope.
    SetTranslator(nullptr);
    EXPECT_EQ(Text(kHello), "Hello");
}

TEST(Texts, AMessageKnowsWhichTextItCameFrom) {
    const Message info = MakeMessage(MessageKind::Information, kHello);
    EXPECT_TRUE(info.Is(kHello));
    EXPECT_FALSE(info.Is(kOther));
    EXPECT_EQ(info.buttons, MessageButton::Ok);
    // The third argument replaces the looked-up text; a confirmation gets Yes and No but not Ok.
    const Message question = MakeMessage(MessageKind::Confirmation, kHello, "Composed?");
    EXPECT_EQ(question.text, "Composed?");
    EXPECT_TRUE(Has(question.buttons, MessageButton::Yes));
    EXPECT_TRUE(Has(question.buttons, MessageButton::No));
    EXPECT_FALSE(Has(question.buttons, MessageButton::Ok));
}

} // namespace
} // namespace morvane::shell
