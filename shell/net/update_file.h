// The update file "ZEMUpdate.xml" bound to classes: the root `ZEMUpdate` with
// one `Versions` list of `Version` texts (by program number, from 0) and any
// number of `KeyRecord` elements, each with a `Key` and a `Link` text.
//
// The file comes from the network: it is read through XmlDocument, which
// refuses document types (so no entity is ever defined or expanded), never
// reaches out for anything and bounds the file's size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/xml_document.h"

namespace morvane::shell::net {

// One `KeyRecord`.
class TXMLKeyRecordType {
public:
    explicit TXMLKeyRecordType(xmlNodePtr node) : node_(node) {}
    std::string Key() const;  // empty when missing
    std::string Link() const; // empty when missing
    void SetKey(std::string_view text);
    void SetLink(std::string_view text);

private:
    xmlNodePtr node_;
};

// The `KeyRecord` elements of the root, in document order.
class TXMLKeyRecordTypeList {
public:
    explicit TXMLKeyRecordTypeList(xmlNodePtr root) : root_(root) {}
    size_t Count() const;
    // Index below Count(). Each call walks the list: to visit them all,
    // take Items().
    TXMLKeyRecordType Item(size_t index) const;
    // All of them, in document order, in one pass.
    std::vector<TXMLKeyRecordType> Items() const;

private:
    xmlNodePtr root_;
};

// The `Version` texts of `Versions`, by program number.
class TXMLVersionsType {
public:
    explicit TXMLVersionsType(xmlNodePtr versions) : versions_(versions) {}
    size_t Count() const; // 0 when the file has no `Versions`
    // The text of item INDEX; nullopt when there is no such item.
    std::optional<std::string> Item(size_t index) const;

private:
    xmlNodePtr versions_;
};

// The whole file. The views it hands out live no longer than it.
class TXMLZEMUpdateType {
public:
    static constexpr const char* kRootName = "ZEMUpdate";
    // The update file is small; anything far larger is not one.
    static constexpr size_t kMaxBytes = 1u << 20;

    TXMLVersionsType Versions() const;
    TXMLKeyRecordTypeList KeyRecord() const;

private:
    friend std::optional<TXMLZEMUpdateType> LoadZEMUpdate(const std::string&, XmlError*,
                                                          const std::atomic<bool>*);
    explicit TXMLZEMUpdateType(XmlDocument document) : document_(std::move(document)) {}
    XmlDocument document_;
};

// Loads and binds the file at PATH; nullopt (with the reason in `error`) when
// it cannot be read, is not well-formed, carries a document type, is too
// large or its root is not `ZEMUpdate`. A set `stop` ends the load at once.
std::optional<TXMLZEMUpdateType> LoadZEMUpdate(const std::string& path, XmlError* error,
                                               const std::atomic<bool>* stop = nullptr);

} // namespace morvane::shell::net
