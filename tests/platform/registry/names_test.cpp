/*
 * Checks the registry's name handling without opening any store. ParseKeyName splits a key name
 * into a root and a path, accepting short and long root names in any case and either slash, and
 * throws Error with BadPath for malformed names. JoinMultiString and SplitMultiString convert
 * string lists to and from their zero-terminated wire form, and FoldName makes names compare equal
 * whatever their case. Each test walks a table of cases and tags every failed expectation with its
 * input, so the failing row is named.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry/fold.h"
#include "platform/registry/names.h"
#include "platform/registry/registry.h"

namespace reg = morvane::registry;
using namespace std::string_literals;

namespace {

// One parse expectation: the input text, the root it must name, and the path left after the root,
// with backslash separators and no leading or trailing separator.
struct KeyNameCase {
    const char* text;
    reg::Root root;
    const char* path;
};

TEST(RegistryNames, ParsesRootsAndSeparators) {
    // The rows cover both root spellings in mixed case, forward and mixed slashes, a trailing
    // separator that is dropped, and a bare root that gives an empty path.
    const KeyNameCase cases[] = {
        {"HKCU\\SOFTWARE\\Morvane\\Ambrel", reg::Root::CurrentUser, "SOFTWARE\\Morvane\\Ambrel"},
        {"HKEY_CURRENT_USER/SOFTWARE/Morvane", reg::Root::CurrentUser, "SOFTWARE\\Morvane"},
        {"hklm\\Software\\", reg::Root::LocalMachine, "Software"},
        {"HKEY_LOCAL_MACHINE", reg::Root::LocalMachine, ""},
        {"HKCR/CLSID/{00000000-0000-0000-0000-000000000001}", reg::Root::ClassesRoot,
         "CLSID\\{00000000-0000-0000-0000-000000000001}"},
        {"hkey_classes_root\\", reg::Root::ClassesRoot, ""},
        {"HKCU/a\\b/c", reg::Root::CurrentUser, "a\\b\\c"},
    };
    for (const auto& c : cases) {
        auto [root, path] = reg::ParseKeyName(c.text);
        EXPECT_EQ(root, c.root) << c.text;
        EXPECT_EQ(path, c.path) << c.text;
    }
}

TEST(RegistryNames, RejectsBadKeyNames) {
    // The last row uses the s suffix so the zero byte stays inside the string; a plain literal
    // would stop at it and leave only HKCU\a.
    const std::string cases[] = {
        "HKXX\\Software",                 // unknown root
        "",                               // no root
        "Software\\Morvane",              // no root
        "HKCU\\a\\\\b",                   // empty name inside
        "HKCU\\" + std::string(256, 'k'), // name too long
        "HKCU\\a\0b"s,                    // zero byte
    };
    for (const auto& text : cases) {
        try {
            (void)reg::ParseKeyName(text);
            // Reached only when the name was accepted. A reg::Error with another code fails the
            // EXPECT below, and any other exception escapes to gtest and fails the test.
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const reg::Error& e) {
            EXPECT_EQ(e.Code(), reg::ErrorCode::BadPath) << text;
        }
    }
}

TEST(RegistryNames, MultiStringWireForm) {
    struct Case {
        std::vector<std::string> strings;
        std::string joined;
    };
    // Each string ends with a zero byte and the whole list ends with one more. So an empty list is
    // one zero, a list holding one empty string is two, and an empty string in the middle is kept
    // rather than read as the end.
    const Case cases[] = {
        {{}, "\0"s},
        {{""}, "\0\0"s},
        {{"a"}, "a\0\0"s},
        {{"Keys", "Links"}, "Keys\0Links\0\0"s},
        {{"a", "", "b"}, "a\0\0b\0\0"s},
    };
    for (const auto& c : cases) {
        // Both directions run on the same row, so join and split must be exact inverses for every
        // listed form.
        EXPECT_EQ(reg::JoinMultiString(c.strings), c.joined);
        EXPECT_EQ(reg::SplitMultiString(c.joined), c.strings);
    }
    // Forms other writers may leave: no list terminator, or nothing at all.
    EXPECT_EQ(reg::SplitMultiString("a\0b"s), (std::vector<std::string>{"a", "b"}));
    // Input with no terminator at all splits to an empty list, the same as the single-zero form.
    EXPECT_EQ(reg::SplitMultiString(""), std::vector<std::string>{});
}

TEST(RegistryNames, FoldingIgnoresCaseInEveryScript) {
    const std::pair<const char*, const char*> same[] = {
        {"LanguageIndex", "LANGUAGEINDEX"},
        {"languageindex", "LanguageIndex"},
        {"Ünïcödé", "üNÏCÖDÉ"},
        {"Ключ", "КЛЮЧ"},
        {"Ελληνικά", "ΕΛΛΗΝΙΚΆ"},
        {"Ÿes", "ÿES"},
        {"Łódź", "łÓDŹ"},
    };
    // Letters with accents and letters outside Latin (Cyrillic, Greek) must fold alike, not only
    // ASCII.
    for (const auto& [a, b] : same)
        EXPECT_EQ(reg::FoldName(a), reg::FoldName(b)) << a << " / " << b;
    // Folding changes case and nothing else, so a different length or a different punctuation
    // character still gives different folded names.
    const std::pair<const char*, const char*> different[] = {
        {"Preset", "Presets"},
        {"a_b", "a-b"},
        {"straße", "STRASSE"}, // no one-to-one upper case of ß
    };
    for (const auto& [a, b] : different)
        EXPECT_NE(reg::FoldName(a), reg::FoldName(b)) << a << " / " << b;
    // Bytes that are not UTF-8 stay as they are.
    EXPECT_EQ(reg::FoldName("a\xff\xfe"), "A\xff\xfe");
}

} // namespace
