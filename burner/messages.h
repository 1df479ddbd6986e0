// The burner's texts by window and key ("IDS_1" ...). This is the one place
// that looks texts up; the translation layer will answer here later.
#pragma once

#include <string>
#include <string_view>

namespace morvane::burner {

inline constexpr std::string_view kMainForm = "frmMain";
inline constexpr std::string_view kProcessForm = "frmProcess";

// The text of KEY in window FORM; the key itself when there is none.
std::string LoadText(std::string_view form, std::string_view key);

// Shorthand for the main window's texts.
inline std::string MainText(std::string_view key) {
    return LoadText(kMainForm, key);
}

} // namespace morvane::burner
