// Typed access to the presets file: a "ProfileSet" root holding "Profile"
// elements, each with its named child elements. The binding objects are
// views on nodes of an XmlDocument and must not outlive it.
//
// Text elements read as their text (empty when the element is absent).
// Whole-number elements read as a 32-bit signed integer; a missing, empty or
// non-numeric element throws ProfileValueError naming the element and line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/xml_document.h"

namespace morvane::converter {

using shell::XmlDocument;
using shell::XmlError;
namespace xml = shell::xml;

class ProfileValueError : public std::runtime_error {
public:
    ProfileValueError(const std::string& what, int line) : std::runtime_error(what), line_(line) {}
    int Line() const noexcept { return line_; }

private:
    int line_;
};

// Converts the text of a whole-number element: optional surrounding white
// space, an optional sign, decimal digits, within the 32-bit signed range.
[[nodiscard]] std::optional<int32_t> ParseWholeNumber(std::string_view text);

class TXMLProfileType {
public:
    explicit TXMLProfileType(xmlNodePtr node) : node_(node) {}
    xmlNodePtr Node() const { return node_; }

    std::string Name() const;
    void SetName(std::string_view value);
    std::string Description() const;
    void SetDescription(std::string_view value);
    std::string Comment() const;
    void SetComment(std::string_view value);
    std::string VideoType() const;
    void SetVideoType(std::string_view value);
    int32_t FrameWidth() const;
    void SetFrameWidth(int32_t value);
    int32_t FrameHeight() const;
    void SetFrameHeight(int32_t value);
    int32_t FrameRate() const;
    void SetFrameRate(int32_t value);
    int32_t VideoBitrate() const;
    void SetVideoBitrate(int32_t value);
    int32_t AudioFormat() const;
    void SetAudioFormat(int32_t value);
    int32_t AudioChannels() const;
    void SetAudioChannels(int32_t value);
    int32_t AudioFrequency() const;
    void SetAudioFrequency(int32_t value);
    // Optional elements (see load_presets.h): absent reads as nothing (or
    // empty text); a present "FitToDisc" must be a whole number.
    std::optional<int32_t> FitToDisc() const;
    void SetFitToDisc(int32_t value);
    std::string Aspect() const;
    void SetAspect(std::string_view value);

private:
    std::string TextOf(std::string_view element) const;
    void SetTextOf(std::string_view element, std::string_view value);
    int32_t IntegerOf(std::string_view element) const;
    void SetIntegerOf(std::string_view element, int32_t value);

    xmlNodePtr node_;
};

class TXMLProfileSetType {
public:
    explicit TXMLProfileSetType(xmlNodePtr node) : node_(node) {}
    xmlNodePtr Node() const { return node_; }

    // The "ver" attribute; nullopt when absent or not a whole number.
    std::optional<int32_t> Ver() const;
    void SetVer(int32_t value);

    int Count() const;
    // Every profile in document order (one walk over the children).
    std::vector<TXMLProfileType> Items() const;
    // The profile at `index` (0 <= index < Count()).
    TXMLProfileType Item(int index) const;
    TXMLProfileType Add();
    // Inserts a new profile before the one at `index` (appends when index >= Count()).
    TXMLProfileType Insert(int index);

private:
    xmlNodePtr ItemNode(int index) const;
    xmlNodePtr node_;
};

// Binds the document's root. Throws ProfileValueError when the root is not
// a "ProfileSet" element.
TXMLProfileSetType GetProfileSet(const XmlDocument& document);

} // namespace morvane::converter
