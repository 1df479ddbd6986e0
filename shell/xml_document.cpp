/*
 * Loads XML text into libxml2 documents under fixed bounds, and builds, writes and edits such
 * documents. Load reads at most one byte past the size bound and passes the bytes to Parse. Parse
 * first scans the raw text for an element with too many attributes, then runs the parser with a
 * FirstError record in the context's private pointer. The SAX hooks keep the first error, refuse a
 * document type declaration and, when a stop flag is given, end the parse at the next element or
 * text run. Every failure becomes one XmlError with name, line and message, and the xml helpers
 * find, create and read children, texts and attributes.
 */
#include "shell/xml_document.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace morvane::shell {

namespace {

// The pointer is valid only while S lives, so callers pass temporaries only within one expression.
const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

// Removes the line ends that libxml2 messages carry, so Describe stays on one line.
std::string TrimTrailingNewlines(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Keeps the first error the parser reports: later ones are mostly its
// consequences ("premature end of data" after a mismatched tag).
struct FirstError {
    bool set = false;
    // Set by a refused DTD or a stop request; Parse then reports the kept message alone, without
    // the "not well-formed XML" prefix.
    bool refused = false; // stopped by us, not by a syntax error
    int line = 0;
    std::string message;
    // The caller's stop flag; startElement and characters hold the library's default handlers,
    // which the wrappers below forward to.
    const std::atomic<bool>* stop = nullptr;
    startElementNsSAX2Func startElement = nullptr;
    charactersSAXFunc characters = nullptr;
};

void KeepFirstError(void* userData, xmlErrorPtr error) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = ctxt ? static_cast<FirstError*>(ctxt->_private) : nullptr;
    // Warnings, below XML_ERR_ERROR, never count, and only the first error is kept.
    if (!first || first->set || !error || error->level < XML_ERR_ERROR)
        return;
    first->set = true;
    first->line = error->line;
    first->message = error->message ? TrimTrailingNewlines(error->message) : std::string();
}

// A document type declaration is refused as soon as the parser meets it:
// its entities could expand a small file into gigabytes, and none of our
// formats has one.
void RefuseDocumentType(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (first && !first->set) {
        first->set = true;
        first->line = xmlSAX2GetLineNumber(ctxt);
        first->message = "a document type declaration (DTD) is not allowed";
    }
    // Refused is set even when an earlier error was kept, and that earlier message is then what
    // Parse reports.
    first->refused = true;
    xmlStopParser(ctxt);
}

// Ends the parse when its stop request is set; true when it did.
bool StopIfAsked(xmlParserCtxtPtr ctxt) {
    auto* first = static_cast<FirstError*>(ctxt->_private);
    if (!first || !first->stop || !first->stop->load())
        return false;
    // A refusal already recorded, such as a DTD, keeps its own message.
    if (!first->refused) {
        first->set = true;
        first->refused = true;
        first->line = xmlSAX2GetLineNumber(ctxt);
        first->message = XmlDocument::kStoppedMessage;
    }
    xmlStopParser(ctxt);
    return true;
}

void StartElementUnlessStopped(void* userData, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                               int attributeCount, int defaultedCount, const xmlChar** attributes) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (StopIfAsked(ctxt))
        return;
    // Forwards to the library handler saved in Parse, so the document is still built normally
    // until the stop flag is seen.
    static_cast<FirstError*>(ctxt->_private)
        ->startElement(userData, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                       defaultedCount, attributes);
}

void CharactersUnlessStopped(void* userData, const xmlChar* text, int length) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (StopIfAsked(ctxt))
        return;
    static_cast<FirstError*>(ctxt->_private)->characters(userData, text, length);
}

bool NameStart(unsigned char c) {
    // Bytes from 0x80 up are accepted, so names written in non-ASCII UTF-8 count as element names.
    return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
}

// One pass over the text before the parser sees it: the first element with
// more than `limit` attributes (counted as '=' outside quotes between its
// '<' and '>'), as its line, or 0 when there is none. Comments, CDATA
// sections, processing instructions and end tags are skipped whole.
int LineOfCrowdedElement(std::string_view text, size_t limit, const std::atomic<bool>* stop,
                         bool& stopped) {
    int line = 1;
    size_t at = 0;
    // The stop flag is read at most once per 64 KiB of text, which keeps the scan cheap on large
    // files.
    size_t nextStopCheck = 0;
    auto skipPast = [&](std::string_view end) {
        const size_t found = text.find(end, at);
        // An unterminated comment or section skips to the end of the text, counting its line
        // feeds.
        const size_t to = found == std::string_view::npos ? text.size() : found + end.size();
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(at),
                                            text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
        at = to;
    };
    while (at < text.size()) {
        if (at >= nextStopCheck) {
            if (stop && stop->load()) {
                stopped = true;
                // Line starts at 1, so a stop always returns nonzero, and Parse tells it apart
                // from a crowded element by STOPPED.
                return line;
            }
            nextStopCheck = at + (64u << 10);
        }
        const size_t open = text.find_first_of("<\n", at);
        if (open == std::string_view::npos)
            break;
        at = open + 1;
        if (text[open] == '\n') {
            ++line;
            continue;
        }
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("!--")) {
            skipPast("-->");
        } else if (rest.starts_with("![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("?")) {
            skipPast("?>");
        } else if (rest.empty() || !NameStart(static_cast<unsigned char>(rest[0]))) {
            skipPast(">");
        } else {
            const int tagLine = line;
            size_t attributes = 0;
            char quote = 0;
            for (; at < text.size(); ++at) {
                const char c = text[at];
                if (c == '\n')
                    ++line;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '=') {
                    // Example with limit 2: <a x="1" y="2" z="3"> reaches a third '=' and returns
                    // the line of its '<'; <a x="p=q"> counts only one, since '=' inside quotes is
                    // ignored.
                    if (++attributes > limit)
                        return tagLine;
                } else if (c == '>') {
                    ++at;
                    break;
                }
            }
        }
    }
    return 0;
}

struct ParserContext {
    // The context is null when allocation fails; Parse checks for that before using it.
    ParserContext() : ctxt(xmlNewParserCtxt()) {}
    ~ParserContext() {
        if (ctxt)
            xmlFreeParserCtxt(ctxt);
    }
    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;
    xmlParserCtxtPtr ctxt;
};

} // namespace

std::string XmlError::Describe() const {
    std::string text = file;
    if (line > 0)
        text += ":" + std::to_string(line);
    return text + ": " + message;
}

std::optional<XmlDocument> XmlDocument::Load(const std::string& path, XmlError* error,
                                             size_t maxBytes, const std::atomic<bool>* stop) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = {path, 0, std::string("cannot be read: ") + std::strerror(errno)};
        return std::nullopt;
    }
    // Read at most one byte more than allowed: enough to tell "too large"
    // without reading a huge file whole.
    std::string bytes(maxBytes + 1, '\0');
    // Example: with maxBytes 10, an 11-byte file yields 11 bytes and is refused, while a 10-byte
    // file yields 10 and is parsed.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end early sets only eof and fail, not bad, so short files pass this check.
    if (in.bad()) {
        if (error)
            *error = {path, 0, "cannot be read"};
        return std::nullopt;
    }
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (bytes.size() > maxBytes) {
        if (error)
            *error = {path, 0, "the file is larger than " + std::to_string(maxBytes) + " bytes"};
        return std::nullopt;
    }
    return Parse(bytes, path, error, stop);
}

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, const std::string& name,
                                              XmlError* error, const std::atomic<bool>* stop) {
    xmlInitParser();
    ParserContext parser;
    if (!parser.ctxt) {
        if (error)
            *error = {name, 0, "out of memory"};
        return std::nullopt;
    }
    // xmlCtxtReadMemory takes the length as an int, hence this bound.
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        if (error)
            *error = {name, 0, "file too large"};
        return std::nullopt;
    }
    bool stopped = false;
    // The crowded-element scan runs before the parser, so such a file is refused without being
    // parsed.
    if (const int line = LineOfCrowdedElement(text, kMaxAttributesPerElement, stop, stopped)) {
        if (error)
            *error = {name, line,
                      stopped ? std::string(kStoppedMessage)
                              : "an element has more than " +
                                    std::to_string(kMaxAttributesPerElement) + " attributes"};
        return std::nullopt;
    }
    FirstError first;
    first.stop = stop;
    // FirstError lives in this stack frame; the hooks reach it through _private while
    // xmlCtxtReadMemory runs below.
    parser.ctxt->_private = &first;
    parser.ctxt->sax->serror = KeepFirstError;
    parser.ctxt->sax->internalSubset = RefuseDocumentType;
    // The wrappers are installed only when there is a stop flag, and only over handlers the
    // library provides, since they forward to them.
    if (stop) {
        first.startElement = parser.ctxt->sax->startElementNs;
        first.characters = parser.ctxt->sax->characters;
        if (first.startElement)
            parser.ctxt->sax->startElementNs = StartElementUnlessStopped;
        if (first.characters)
            parser.ctxt->sax->characters = CharactersUnlessStopped;
    }
    // No network, no error printing of the library's own: the caller reports.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* doc = xmlCtxtReadMemory(parser.ctxt, text.data(), static_cast<int>(text.size()),
                                    name.c_str(), nullptr, options);
    // A document returned with wellFormed cleared, or after a refusal, is freed and the call
    // fails.
    if (!doc || !parser.ctxt->wellFormed || first.refused) {
        if (doc)
            xmlFreeDoc(doc);
        if (error) {
            if (!first.set) {
                // When serror kept nothing, the context's last error supplies the line and
                // message.
                if (const xmlError* last = xmlCtxtGetLastError(parser.ctxt)) {
                    first.line = last->line;
                    first.message = last->message ? TrimTrailingNewlines(last->message) : "";
                }
            }
            std::string message = first.refused ? first.message : "not well-formed XML";
            if (!first.refused && !first.message.empty())
                message += ": " + first.message;
            *error = {name, first.line, message};
        }
        return std::nullopt;
    }
    XmlDocument result(doc);
    // A result without a root element is an error, so every returned document has one.
    if (!result.Root()) {
        if (error)
            *error = {name, 0, "the document has no root element"};
        return std::nullopt;
    }
    return result;
}

XmlDocument XmlDocument::New(const std::string& rootName) {
    // Each allocation failure here throws std::bad_alloc rather than returning a partial document.
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc)
        throw std::bad_alloc();
    XmlDocument result(doc);
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, X(rootName), nullptr);
    if (!root)
        throw std::bad_alloc();
    xmlDocSetRootElement(doc, root);
    return result;
}

std::string XmlDocument::ToString() const {
    xmlChar* buffer = nullptr;
    int size = 0;
    // Format flag 1 indents the output; the buffer is copied into a string and then freed with
    // xmlFree.
    xmlDocDumpFormatMemoryEnc(doc_.get(), &buffer, &size, "UTF-8", 1);
    if (!buffer)
        throw std::bad_alloc();
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    xmlFree(buffer);
    return text;
}

namespace xml {

// Returns the first element child with this local name; text and comment nodes are passed over,
// namespaces are not compared, and a null parent gives null.
xmlNodePtr FindChild(xmlNodePtr parent, std::string_view name) {
    if (!parent)
        return nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE &&
            std::string_view(reinterpret_cast<const char*>(child->name)) == name)
            return child;
    }
    return nullptr;
}

// xmlNodeGetContent joins the text of all descendants, so an element with children returns their
// texts run together.
std::string Text(xmlNodePtr node) {
    if (!node)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    if (!content)
        return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

void SetText(xmlNodePtr node, std::string_view text) {
    // Drop the old children, then add the raw text: a text node is escaped
    // on output, so '<' or '&' in the value stay literal characters.
    xmlNodeSetContent(node, nullptr);
    xmlNodePtr textNode = xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()),
                                           static_cast<int>(text.size()));
    if (!textNode)
        throw std::bad_alloc();
    xmlAddChild(node, textNode);
}

// Appends a new child at the end only when none of that name exists, so repeated calls return the
// same node.
xmlNodePtr EnsureChild(xmlNodePtr parent, std::string_view name) {
    if (xmlNodePtr found = FindChild(parent, name))
        return found;
    xmlNodePtr child = xmlNewDocNode(parent->doc, nullptr, X(std::string(name)), nullptr);
    if (!child)
        throw std::bad_alloc();
    xmlAddChild(parent, child);
    return child;
}

// An absent attribute gives nullopt; one that is present but empty gives an empty string.
std::optional<std::string> Attribute(xmlNodePtr node, std::string_view name) {
    xmlChar* value = xmlGetProp(node, X(std::string(name)));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// xmlSetProp replaces an existing value of that name or adds the attribute.
void SetAttribute(xmlNodePtr node, std::string_view name, std::string_view value) {
    if (!xmlSetProp(node, X(std::string(name)), X(std::string(value))))
        throw std::bad_alloc();
}

// A null node gives 0, the same value XmlError uses for no line.
int Line(xmlNodePtr node) {
    return node ? static_cast<int>(xmlGetLineNo(node)) : 0;
}

} // namespace xml

} // namespace morvane::shell
