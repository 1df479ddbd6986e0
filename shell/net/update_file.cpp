/*
 * Binds the update file's elements to small view classes that each hold a raw libxml2 node and
 * search its children on every call. LoadZEMUpdate loads the file through XmlDocument with the
 * class's size bound and the stop flag, checks the root's name, and moves the document into
 * TXMLZEMUpdateType. The views its methods hand out point into that document's nodes.
 */
#include "shell/net/update_file.h"

#include <cstring>
#include <utility>

namespace morvane::shell::net {

namespace {

// Only element nodes count, so text, comment and white-space nodes between elements are skipped;
// the name must match exactly, case included.
bool IsElement(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The INDEXth child element named NAME, or nullptr.
xmlNodePtr NthChild(xmlNodePtr parent, const char* name, size_t index) {
    if (!parent)
        return nullptr;
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (!IsElement(child, name))
            continue;
        // INDEX counts down on matching elements only: index 2 gives the third such element,
        // whatever lies between; an index past the last one walks to the end and gives nullptr.
        if (index == 0)
            return child;
        --index;
    }
    return nullptr;
}

size_t CountChildren(xmlNodePtr parent, const char* name) {
    size_t count = 0;
    if (parent)
        for (xmlNodePtr child = parent->children; child; child = child->next)
            count += IsElement(child, name) ? 1 : 0;
    return count;
}

std::string ChildText(xmlNodePtr parent, const char* name) {
    const xmlNodePtr child = xml::FindChild(parent, name);
    return child ? xml::Text(child) : std::string();
}

} // namespace

std::string TXMLKeyRecordType::Key() const {
    return ChildText(node_, "Key");
}

std::string TXMLKeyRecordType::Link() const {
    return ChildText(node_, "Link");
}

void TXMLKeyRecordType::SetKey(std::string_view text) {
    xml::SetText(xml::EnsureChild(node_, "Key"), text);
}

void TXMLKeyRecordType::SetLink(std::string_view text) {
    xml::SetText(xml::EnsureChild(node_, "Link"), text);
}

size_t TXMLKeyRecordTypeList::Count() const {
    return CountChildren(root_, "KeyRecord");
}

TXMLKeyRecordType TXMLKeyRecordTypeList::Item(size_t index) const {
    // The walk starts again from the first child on each call, so visiting all by index costs
    // quadratic time; an index at or past Count() gives a record over a null node.
    return TXMLKeyRecordType(NthChild(root_, "KeyRecord", index));
}

std::vector<TXMLKeyRecordType> TXMLKeyRecordTypeList::Items() const {
    std::vector<TXMLKeyRecordType> items;
    if (root_)
        for (xmlNodePtr child = root_->children; child; child = child->next)
            if (IsElement(child, "KeyRecord"))
                items.emplace_back(child);
    return items;
}

size_t TXMLVersionsType::Count() const {
    return CountChildren(versions_, "Version");
}

std::optional<std::string> TXMLVersionsType::Item(size_t index) const {
    const xmlNodePtr item = NthChild(versions_, "Version", index);
    if (!item)
        return std::nullopt;
    return xml::Text(item);
}

TXMLVersionsType TXMLZEMUpdateType::Versions() const {
    // A file without Versions gives a view over nullptr, whose Count() is 0 and whose Item() is
    // nullopt for every index.
    return TXMLVersionsType(xml::FindChild(document_.Root(), "Versions"));
}

TXMLKeyRecordTypeList TXMLZEMUpdateType::KeyRecord() const {
    return TXMLKeyRecordTypeList(document_.Root());
}

std::optional<TXMLZEMUpdateType> LoadZEMUpdate(const std::string& path, XmlError* error,
                                               const std::atomic<bool>* stop) {
    auto document = XmlDocument::Load(path, error, TXMLZEMUpdateType::kMaxBytes, stop);
    if (!document)
        return std::nullopt;
    const xmlNodePtr root = document->Root();
    // A well-formed file with another root is refused here, so the views may assume the ZEMUpdate
    // layout; the reported line is 0 when there is no root.
    if (!root || !IsElement(root, TXMLZEMUpdateType::kRootName)) {
        if (error)
            *error = {path, root ? xml::Line(root) : 0,
                      std::string("the root element is not ") + TXMLZEMUpdateType::kRootName};
        return std::nullopt;
    }
    return TXMLZEMUpdateType(std::move(*document));
}

} // namespace morvane::shell::net
