// An XML document on libxml2, owned: loading from a file with a readable
// error (file, line, what is wrong), a new empty document, and the text form.
//
// Loading never reaches the network, refuses documents with a document type
// declaration (so no entity is ever defined or expanded) and bounds the
// file's size; the file is read by us and handed to the parser as bytes.
//
// The time a load takes grows in step with the file: an element with more
// attributes than kMaxAttributesPerElement is refused before the parser sees
// it (the parser compares each attribute with all before it), and a stop
// request ends a load between two elements.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libxml/tree.h>

namespace morvane::shell {

// What went wrong while loading a document.
struct XmlError {
    std::string file;
    int line = 0; // 0 when the error has no line (e.g. the file cannot be read)
    std::string message;

    // "FILE:LINE: MESSAGE" (or "FILE: MESSAGE" without a line).
    std::string Describe() const;
};

class XmlDocument {
public:
    // A bound for files we read (presets, the update file): far above any
    // real one, far below what could hurt.
    static constexpr size_t kDefaultMaxBytes = 4u << 20;
    // None of our formats uses more than a handful per element.
    static constexpr size_t kMaxAttributesPerElement = 256;

    // Reads and parses the file. On failure returns nullopt and fills
    // `error`; a file larger than `maxBytes` is refused unread. `stop`, when
    // given and set, ends the load with kStoppedMessage.
    [[nodiscard]] static std::optional<XmlDocument> Load(const std::string& path, XmlError* error,
                                                         size_t maxBytes = kDefaultMaxBytes,
                                                         const std::atomic<bool>* stop = nullptr);
    // Parses text held in memory; `name` is used in error messages. A
    // document type declaration is refused (no entity is ever expanded).
    [[nodiscard]] static std::optional<XmlDocument> Parse(std::string_view text,
                                                          const std::string& name, XmlError* error,
                                                          const std::atomic<bool>* stop = nullptr);
    // The error message of a load ended by its stop request.
    static constexpr const char* kStoppedMessage = "reading was stopped";
    // A document with one empty root element.
    static XmlDocument New(const std::string& rootName);

    xmlNodePtr Root() const { return xmlDocGetRootElement(doc_.get()); }
    // The whole document as UTF-8 text with an XML declaration.
    std::string ToString() const;

private:
    struct Free {
        void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
    };
    explicit XmlDocument(xmlDoc* doc) : doc_(doc) {}
    std::unique_ptr<xmlDoc, Free> doc_;
};

// Helpers on element nodes (UTF-8 in and out).
namespace xml {

// The first child element with this name, or nullptr.
xmlNodePtr FindChild(xmlNodePtr parent, std::string_view name);
// The text content of the node (all text below it).
std::string Text(xmlNodePtr node);
// Replaces the node's children with one text node holding `text` (escaped
// when the document is written).
void SetText(xmlNodePtr node, std::string_view text);
// The child element with this name, appended when missing.
xmlNodePtr EnsureChild(xmlNodePtr parent, std::string_view name);
std::optional<std::string> Attribute(xmlNodePtr node, std::string_view name);
void SetAttribute(xmlNodePtr node, std::string_view name, std::string_view value);
// The line of the node in its source file (0 when unknown).
int Line(xmlNodePtr node);

} // namespace xml

} // namespace morvane::shell
