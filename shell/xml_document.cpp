#include "shell/xml_document.h"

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

const xmlChar* X(const std::string& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

std::string TrimTrailingNewlines(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Keeps the first error the parser reports: later ones are mostly its
// consequences ("premature end of data" after a mismatched tag).
struct FirstError {
    bool set = false;
    bool refused = false; // stopped by us, not by a syntax error
    int line = 0;
    std::string message;
};

void KeepFirstError(void* userData, xmlErrorPtr error) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    auto* first = ctxt ? static_cast<FirstError*>(ctxt->_private) : nullptr;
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
    first->refused = true;
    xmlStopParser(ctxt);
}

struct ParserContext {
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
                                             size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = {path, 0, std::string("cannot be read: ") + std::strerror(errno)};
        return std::nullopt;
    }
    // Read at most one byte more than allowed: enough to tell "too large"
    // without reading a huge file whole.
    std::string bytes(maxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    return Parse(bytes, path, error);
}

std::optional<XmlDocument> XmlDocument::Parse(std::string_view text, const std::string& name,
                                              XmlError* error) {
    xmlInitParser();
    ParserContext parser;
    if (!parser.ctxt) {
        if (error)
            *error = {name, 0, "out of memory"};
        return std::nullopt;
    }
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        if (error)
            *error = {name, 0, "file too large"};
        return std::nullopt;
    }
    FirstError first;
    parser.ctxt->_private = &first;
    parser.ctxt->sax->serror = KeepFirstError;
    parser.ctxt->sax->internalSubset = RefuseDocumentType;
    // No network, no error printing of the library's own: the caller reports.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDoc* doc = xmlCtxtReadMemory(parser.ctxt, text.data(), static_cast<int>(text.size()),
                                    name.c_str(), nullptr, options);
    if (!doc || !parser.ctxt->wellFormed || first.refused) {
        if (doc)
            xmlFreeDoc(doc);
        if (error) {
            if (!first.set) {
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
    if (!result.Root()) {
        if (error)
            *error = {name, 0, "the document has no root element"};
        return std::nullopt;
    }
    return result;
}

XmlDocument XmlDocument::New(const std::string& rootName) {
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
    xmlDocDumpFormatMemoryEnc(doc_.get(), &buffer, &size, "UTF-8", 1);
    if (!buffer)
        throw std::bad_alloc();
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    xmlFree(buffer);
    return text;
}

namespace xml {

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

xmlNodePtr EnsureChild(xmlNodePtr parent, std::string_view name) {
    if (xmlNodePtr found = FindChild(parent, name))
        return found;
    xmlNodePtr child = xmlNewDocNode(parent->doc, nullptr, X(std::string(name)), nullptr);
    if (!child)
        throw std::bad_alloc();
    xmlAddChild(parent, child);
    return child;
}

std::optional<std::string> Attribute(xmlNodePtr node, std::string_view name) {
    xmlChar* value = xmlGetProp(node, X(std::string(name)));
    if (!value)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

void SetAttribute(xmlNodePtr node, std::string_view name, std::string_view value) {
    if (!xmlSetProp(node, X(std::string(name)), X(std::string(value))))
        throw std::bad_alloc();
}

int Line(xmlNodePtr node) {
    return node ? static_cast<int>(xmlGetLineNo(node)) : 0;
}

} // namespace xml

} // namespace morvane::shell
