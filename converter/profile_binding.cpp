/*
 * Reads and writes preset profiles directly in the libxml2 tree. TXMLProfileType turns named child
 * elements into text or 32-bit integers, and TXMLProfileSetType counts, finds and inserts the
 * "Profile" children of the root. GetProfileSet checks that root before anything is bound. Values
 * are parsed on every read and written back as text, so the document holds the only state. Integer
 * reads throw ProfileValueError with a line number for the caller to report.
 */
#include "converter/profile_binding.h"

#include <charconv>
#include <new>

namespace morvane::converter {

using shell::XmlDocument;
using shell::XmlError;
namespace xml = shell::xml;

namespace {

constexpr std::string_view kProfile = "Profile";

// Only XML's four white-space characters are trimmed; vertical tab and form feed, which isspace
// would accept, are not.
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Text, comment and other non-element children are skipped, so counts and indexes refer to Profile
// elements only.
bool IsProfileNode(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE &&
           std::string_view(reinterpret_cast<const char*>(node->name)) == kProfile;
}

} // namespace

std::optional<int32_t> ParseWholeNumber(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a leading '-' but not '+', so the plus is stripped here. A text of just
    // "+" is then empty and rejected.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int32_t value = 0;
    // from_chars reports out-of-range values through ec, so "2147483648" fails instead of
    // wrapping. The end check rejects trailing text such as "12px" or inner spaces such as "1 2",
    // which would parse as 1.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string TXMLProfileType::TextOf(std::string_view element) const {
    return xml::Text(xml::FindChild(node_, element));
}

void TXMLProfileType::SetTextOf(std::string_view element, std::string_view value) {
    xml::SetText(xml::EnsureChild(node_, element), value);
}

int32_t TXMLProfileType::IntegerOf(std::string_view element) const {
    // A missing element is reported at the profile's own line, since there is no child line to
    // point at.
    xmlNodePtr child = xml::FindChild(node_, element);
    if (!child)
        throw ProfileValueError("the element \"" + std::string(element) + "\" is missing",
                                xml::Line(node_));
    const std::string text = xml::Text(child);
    std::optional<int32_t> value = ParseWholeNumber(text);
    if (!value) {
        // For example, <FrameWidth>abc</FrameWidth> gives the message: the element "FrameWidth"
        // "abc" is not a whole number, at the child's line.
        std::string what = text.empty() ? "is empty" : "\"" + text + "\" is not a whole number";
        throw ProfileValueError("the element \"" + std::string(element) + "\" " + what,
                                xml::Line(child));
    }
    return *value;
}

void TXMLProfileType::SetIntegerOf(std::string_view element, int32_t value) {
    // Writes decimal text, including a leading '-' for negatives, which ParseWholeNumber reads
    // back to the same value.
    SetTextOf(element, std::to_string(value));
}

std::string TXMLProfileType::Name() const {
    return TextOf("Name");
}
void TXMLProfileType::SetName(std::string_view value) {
    SetTextOf("Name", value);
}
std::string TXMLProfileType::Description() const {
    return TextOf("Description");
}
void TXMLProfileType::SetDescription(std::string_view value) {
    SetTextOf("Description", value);
}
std::string TXMLProfileType::Comment() const {
    return TextOf("Comment");
}
void TXMLProfileType::SetComment(std::string_view value) {
    SetTextOf("Comment", value);
}
std::string TXMLProfileType::VideoType() const {
    return TextOf("VideoType");
}
void TXMLProfileType::SetVideoType(std::string_view value) {
    SetTextOf("VideoType", value);
}
int32_t TXMLProfileType::FrameWidth() const {
    return IntegerOf("FrameWidth");
}
void TXMLProfileType::SetFrameWidth(int32_t value) {
    SetIntegerOf("FrameWidth", value);
}
int32_t TXMLProfileType::FrameHeight() const {
    return IntegerOf("FrameHeight");
}
void TXMLProfileType::SetFrameHeight(int32_t value) {
    SetIntegerOf("FrameHeight", value);
}
int32_t TXMLProfileType::FrameRate() const {
    return IntegerOf("FrameRate");
}
void TXMLProfileType::SetFrameRate(int32_t value) {
    SetIntegerOf("FrameRate", value);
}
int32_t TXMLProfileType::VideoBitrate() const {
    return IntegerOf("VideoBitrate");
}
void TXMLProfileType::SetVideoBitrate(int32_t value) {
    SetIntegerOf("VideoBitrate", value);
}
int32_t TXMLProfileType::AudioFormat() const {
    return IntegerOf("AudioFormat");
}
void TXMLProfileType::SetAudioFormat(int32_t value) {
    SetIntegerOf("AudioFormat", value);
}
int32_t TXMLProfileType::AudioChannels() const {
    return IntegerOf("AudioChannels");
}
void TXMLProfileType::SetAudioChannels(int32_t value) {
    SetIntegerOf("AudioChannels", value);
}
int32_t TXMLProfileType::AudioFrequency() const {
    return IntegerOf("AudioFrequency");
}
void TXMLProfileType::SetAudioFrequency(int32_t value) {
    SetIntegerOf("AudioFrequency", value);
}
// An absent element means the bitrates are used as given. A present one goes through IntegerOf, so
// an empty or malformed value throws instead of reading as absent.
std::optional<int32_t> TXMLProfileType::FitToDisc() const {
    if (!xml::FindChild(node_, "FitToDisc"))
        return std::nullopt;
    return IntegerOf("FitToDisc");
}
void TXMLProfileType::SetFitToDisc(int32_t value) {
    SetIntegerOf("FitToDisc", value);
}
std::string TXMLProfileType::Aspect() const {
    return TextOf("Aspect");
}
void TXMLProfileType::SetAspect(std::string_view value) {
    SetTextOf("Aspect", value);
}

std::optional<int32_t> TXMLProfileSetType::Ver() const {
    std::optional<std::string> text = xml::Attribute(node_, "ver");
    if (!text)
        return std::nullopt;
    return ParseWholeNumber(*text);
}

void TXMLProfileSetType::SetVer(int32_t value) {
    xml::SetAttribute(node_, "ver", std::to_string(value));
}

int TXMLProfileSetType::Count() const {
    int count = 0;
    for (xmlNodePtr child = node_->children; child; child = child->next)
        count += IsProfileNode(child) ? 1 : 0;
    return count;
}

std::vector<TXMLProfileType> TXMLProfileSetType::Items() const {
    std::vector<TXMLProfileType> items;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        if (IsProfileNode(child))
            items.emplace_back(child);
    }
    return items;
}

xmlNodePtr TXMLProfileSetType::ItemNode(int index) const {
    if (index < 0)
        return nullptr;
    for (xmlNodePtr child = node_->children; child; child = child->next) {
        // index counts down over Profile elements only. The post-decrement compares before it
        // drops, so index 0 returns the first profile.
        if (IsProfileNode(child) && index-- == 0)
            return child;
    }
    return nullptr;
}

TXMLProfileType TXMLProfileSetType::Item(int index) const {
    xmlNodePtr node = ItemNode(index);
    if (!node)
        throw std::out_of_range("profile index " + std::to_string(index) + " out of range");
    return TXMLProfileType(node);
}

TXMLProfileType TXMLProfileSetType::Add() {
    // Count() is never a valid index, so ItemNode finds no node and Insert appends.
    return Insert(Count());
}

TXMLProfileType TXMLProfileSetType::Insert(int index) {
    // The node is created in the root's document with no namespace and no children. Its integer
    // readers therefore throw until their elements are set.
    xmlNodePtr node =
        xmlNewDocNode(node_->doc, nullptr, reinterpret_cast<const xmlChar*>("Profile"), nullptr);
    if (!node)
        throw std::bad_alloc();
    // Placing the new node before the profile now at `index` gives it that index. Other children
    // between profiles stay where they are.
    if (xmlNodePtr before = ItemNode(index))
        xmlAddPrevSibling(before, node);
    else
        xmlAddChild(node_, node);
    return TXMLProfileType(node);
}

TXMLProfileSetType GetProfileSet(const XmlDocument& document) {
    xmlNodePtr root = document.Root();
    // The root name is compared exactly, with no namespace check.
    if (!root || std::string_view(reinterpret_cast<const char*>(root->name)) != "ProfileSet")
        throw ProfileValueError("the root element is not \"ProfileSet\"", xml::Line(root));
    return TXMLProfileSetType(root);
}

} // namespace morvane::converter
