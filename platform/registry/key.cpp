#include <algorithm>
#include <utility>

#include "platform/registry/fold.h"
#include "platform/registry/hive.h"
#include "platform/registry/names.h"
#include "platform/registry/registry.h"

namespace morvane::registry {

namespace {

// Where the classes root lives inside each hive.
const std::vector<std::string> kClassesPrefix = {"Software", "Classes"};

std::string foldPath(const std::vector<std::string>& names) {
    std::string fold;
    for (const auto& n : names) {
        if (!fold.empty())
            fold += '\\';
        fold += foldName(n);
    }
    return fold;
}

const char* typeName(ValueType t) {
    switch (t) {
    case ValueType::DWord:
        return "a DWORD";
    case ValueType::String:
        return "a string";
    case ValueType::MultiString:
        return "a multi-string";
    case ValueType::Binary:
        return "binary data";
    }
    return "an unknown type";
}

} // namespace

// One hive's copy of the key. A key of the classes root may have two (the
// user's classes over the machine's); other keys have one.
struct KeyPart {
    HiveKind kind;
    std::shared_ptr<Hive> hive;
    int64_t id;
    std::string fold; // the folded path inside the hive
};

struct Key::Impl {
    Root root;
    Access access;
    std::string path;                    // relative to the root, as first written
    std::vector<std::string> names;      // as the caller gave them
    std::vector<KeyPart> parts;          // in reading order
    HiveKind writeKind = HiveKind::User; // where writes go
    std::shared_ptr<Hive> writeHive;     // set when opened for writing

    std::string fullName() const {
        return path.empty() ? rootName(root) : std::string(rootName(root)) + "\\" + path;
    }
    std::vector<std::string> hiveNames() const {
        if (root != Root::ClassesRoot)
            return names;
        std::vector<std::string> all = kClassesPrefix;
        all.insert(all.end(), names.begin(), names.end());
        return all;
    }
    KeyPart* partOf(HiveKind kind) {
        for (auto& p : parts)
            if (p.kind == kind)
                return &p;
        return nullptr;
    }

    void requireWrite() const {
        if (access != Access::ReadWrite || !writeHive)
            throw Error(ErrorCode::AccessDenied,
                        "registry key " + fullName() + " is open for reading only");
    }

    // The key's id in the write hive, inside a write transaction; makes the
    // key there when only the other hive of the classes root held it.
    int64_t writeId() {
        if (KeyPart* part = partOf(writeKind)) {
            part->hive = writeHive;
            if (!writeHive->keyExists(part->id))
                throw Error(ErrorCode::NotFound,
                            "registry key " + fullName() + " has been deleted");
            return part->id;
        }
        auto row = writeHive->createKey(hiveNames());
        KeyPart made{writeKind, writeHive, row.id, foldPath(hiveNames())};
        if (writeKind == HiveKind::User)
            parts.insert(parts.begin(), std::move(made));
        else
            parts.push_back(std::move(made));
        return row.id;
    }

    // Every hive holding the key that this process may change, for deletions.
    std::vector<KeyPart> deletableParts() {
        requireWrite();
        std::vector<KeyPart> out;
        for (const auto& p : parts) {
            auto hive = p.kind == writeKind ? writeHive : Hive::forWriting(p.kind);
            if (hive)
                out.push_back(KeyPart{p.kind, hive, p.id, p.fold});
        }
        return out;
    }
};

namespace {

std::vector<HiveKind> readKinds(Root root) {
    switch (root) {
    case Root::CurrentUser:
        return {HiveKind::User};
    case Root::LocalMachine:
        return {HiveKind::Machine};
    case Root::ClassesRoot:
        return {HiveKind::User, HiveKind::Machine};
    }
    return {};
}

HiveKind writeKindOf(Root root) {
    switch (root) {
    case Root::CurrentUser:
        return HiveKind::User;
    case Root::LocalMachine:
        return HiveKind::Machine;
    case Root::ClassesRoot:
        return Hive::writable(HiveKind::Machine) ? HiveKind::Machine : HiveKind::User;
    }
    return HiveKind::User;
}

Value rowValue(const sql::Use& q, int typeCol, int dataCol, const std::string& where) {
    Value v;
    int64_t type = q.integer(typeCol);
    switch (type) {
    case static_cast<int64_t>(ValueType::DWord):
        v.type = ValueType::DWord;
        v.dword = static_cast<uint32_t>(q.integer(dataCol));
        break;
    case static_cast<int64_t>(ValueType::String):
        v.type = ValueType::String;
        v.string = q.text(dataCol);
        break;
    case static_cast<int64_t>(ValueType::MultiString):
        v.type = ValueType::MultiString;
        v.strings = splitMultiString(q.blob(dataCol));
        break;
    case static_cast<int64_t>(ValueType::Binary): {
        v.type = ValueType::Binary;
        std::string bytes = q.blob(dataCol);
        v.binary.assign(bytes.begin(), bytes.end());
        break;
    }
    default:
        throw Error(ErrorCode::Storage,
                    where + " has a value of unknown type " + std::to_string(type));
    }
    return v;
}

} // namespace

Key::Key(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;
Key::~Key() = default;

Root Key::root() const {
    return impl_->root;
}
const std::string& Key::path() const {
    return impl_->path;
}

std::optional<Key> Key::open(Root root, std::string_view path, Access access, bool create) {
    auto impl = std::make_unique<Impl>();
    impl->root = root;
    impl->access = access;
    impl->names = splitKeyPath(path);
    // Where writes go matters only to keys opened for writing or creating.
    if (access == Access::ReadWrite || create)
        impl->writeKind = writeKindOf(root);
    const std::vector<std::string> hiveNames = impl->hiveNames();
    const std::string fold = foldPath(hiveNames);

    if (access == Access::ReadWrite && !Hive::writable(impl->writeKind))
        return std::nullopt; // this process may not write there
    // The hive file is made only when a key is to be made in it.
    if (create)
        impl->writeHive = Hive::forWriting(impl->writeKind);

    for (HiveKind kind : readKinds(root)) {
        auto hive =
            (kind == impl->writeKind && impl->writeHive) ? impl->writeHive : Hive::forReading(kind);
        if (!hive)
            continue;
        std::optional<Hive::KeyRow> row;
        if (create && hive == impl->writeHive)
            hive->write([&] { row = hive->createKey(hiveNames); });
        else
            hive->read([&] { row = hive->findKey(fold); });
        if (!row)
            continue;
        if (impl->parts.empty()) {
            // The path as first written, without the classes prefix.
            std::string shown = row->path;
            if (root == Root::ClassesRoot) {
                auto names = splitKeyPath(shown);
                names.erase(names.begin(), names.begin() + kClassesPrefix.size());
                shown = joinKeyPath(names);
            }
            impl->path = std::move(shown);
        }
        impl->parts.push_back(KeyPart{kind, hive, row->id, fold});
    }
    if (impl->parts.empty())
        return std::nullopt;
    if (access == Access::Read)
        impl->writeHive.reset();
    else if (!impl->writeHive)
        impl->writeHive = Hive::forWriting(impl->writeKind);
    if (access == Access::ReadWrite && !impl->writeHive)
        return std::nullopt;
    return Key(std::move(impl));
}

bool Key::hasValue(std::string_view name) const {
    return value(name).has_value();
}

std::optional<Value> Key::value(std::string_view name) const {
    const std::string fold = foldName(name);
    for (const auto& part : impl_->parts) {
        std::optional<Value> found;
        part.hive->read([&] {
            sql::Use q(
                part.hive->statement("SELECT type, data FROM vals WHERE key=?1 AND fold=?2"));
            q.bind(1, part.id).bind(2, fold);
            if (q.step())
                found = rowValue(q, 0, 1, "registry key " + impl_->fullName());
        });
        if (found)
            return found;
    }
    return std::nullopt;
}

namespace {

Value typedValue(const std::optional<Value>& v, ValueType wanted, std::string_view name,
                 const std::string& keyName) {
    std::string shown = name.empty() ? "(default)" : "\"" + std::string(name) + "\"";
    if (!v)
        throw Error(ErrorCode::NotFound,
                    "registry value " + shown + " does not exist in " + keyName);
    if (v->type != wanted)
        throw Error(ErrorCode::WrongType, "registry value " + shown + " in " + keyName + " is " +
                                              typeName(v->type) + ", not " + typeName(wanted));
    return *v;
}

} // namespace

uint32_t Key::readDWord(std::string_view name) const {
    return typedValue(value(name), ValueType::DWord, name, impl_->fullName()).dword;
}

std::string Key::readString(std::string_view name) const {
    return typedValue(value(name), ValueType::String, name, impl_->fullName()).string;
}

std::vector<std::string> Key::readMultiString(std::string_view name) const {
    return typedValue(value(name), ValueType::MultiString, name, impl_->fullName()).strings;
}

std::vector<uint8_t> Key::readBinary(std::string_view name) const {
    return typedValue(value(name), ValueType::Binary, name, impl_->fullName()).binary;
}

void Key::setValue(std::string_view name, const Value& value) {
    impl_->requireWrite();
    auto& hive = *impl_->writeHive;
    const std::string fold = foldName(name);
    hive.write([&] {
        int64_t id = impl_->writeId();
        // The name keeps the case it was first written in.
        sql::Use q(hive.statement(
            "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data"));
        q.bind(1, id).bind(2, fold).bind(3, name).bind(4, static_cast<int64_t>(value.type));
        switch (value.type) {
        case ValueType::DWord:
            q.bind(5, static_cast<int64_t>(value.dword));
            break;
        case ValueType::String:
            q.bind(5, value.string);
            break;
        case ValueType::MultiString:
            q.bindBlob(5, joinMultiString(value.strings));
            break;
        case ValueType::Binary:
            q.bindBlob(5, std::string_view(reinterpret_cast<const char*>(value.binary.data()),
                                           value.binary.size()));
            break;
        default:
            throw Error(ErrorCode::WrongType, "unknown registry value type " +
                                                  std::to_string(static_cast<int>(value.type)));
        }
        q.run();
    });
}

void Key::setDWord(std::string_view name, uint32_t value) {
    Value v;
    v.type = ValueType::DWord;
    v.dword = value;
    setValue(name, v);
}

void Key::setString(std::string_view name, std::string_view value) {
    Value v;
    v.type = ValueType::String;
    v.string = value;
    setValue(name, v);
}

void Key::setMultiString(std::string_view name, const std::vector<std::string>& value) {
    Value v;
    v.type = ValueType::MultiString;
    v.strings = value;
    setValue(name, v);
}

void Key::setBinary(std::string_view name, const std::vector<uint8_t>& value) {
    Value v;
    v.type = ValueType::Binary;
    v.binary = value;
    setValue(name, v);
}

bool Key::deleteValue(std::string_view name) {
    const std::string fold = foldName(name);
    bool deleted = false;
    for (auto& part : impl_->deletableParts()) {
        part.hive->write([&] {
            sql::Use q(part.hive->statement("DELETE FROM vals WHERE key=?1 AND fold=?2"));
            q.bind(1, part.id).bind(2, fold).run();
            deleted = deleted || part.hive->changes() > 0;
        });
    }
    return deleted;
}

namespace {

std::vector<std::string>
mergedNames(const std::vector<std::vector<std::pair<std::string, std::string>>>& lists) {
    // (fold, name) pairs from every hive, the first hive's spelling winning.
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& list : lists)
        for (const auto& entry : list)
            if (std::none_of(all.begin(), all.end(),
                             [&](const auto& e) { return e.first == entry.first; }))
                all.push_back(entry);
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(all.size());
    for (auto& e : all)
        names.push_back(std::move(e.second));
    return names;
}

} // namespace

std::vector<std::string> Key::subkeyNames() const {
    std::vector<std::vector<std::pair<std::string, std::string>>> lists;
    for (const auto& part : impl_->parts) {
        auto& list = lists.emplace_back();
        part.hive->read([&] {
            sql::Use q(
                part.hive->statement("SELECT fold, name FROM keys WHERE parent=?1 ORDER BY fold"));
            q.bind(1, part.id);
            while (q.step())
                list.emplace_back(q.text(0), q.text(1));
        });
    }
    return mergedNames(lists);
}

std::vector<std::string> Key::valueNames() const {
    std::vector<std::vector<std::pair<std::string, std::string>>> lists;
    for (const auto& part : impl_->parts) {
        auto& list = lists.emplace_back();
        part.hive->read([&] {
            sql::Use q(
                part.hive->statement("SELECT fold, name FROM vals WHERE key=?1 ORDER BY fold"));
            q.bind(1, part.id);
            while (q.step())
                list.emplace_back(q.text(0), q.text(1));
        });
    }
    return mergedNames(lists);
}

namespace {

// Deletes everything below the key with folded path FOLD (not the key).
void deleteBelow(Hive& hive, int64_t id, const std::string& fold) {
    if (fold.empty()) {
        sql::Use(hive.statement("DELETE FROM keys WHERE id<>1")).run();
    } else {
        // Descendants' folded paths are FOLD + "\" + ...; "]" follows "\".
        sql::Use q(hive.statement("DELETE FROM keys WHERE fold>=?1 AND fold<?2"));
        q.bind(1, fold + "\\").bind(2, fold + "]").run();
    }
    sql::Use q(hive.statement("DELETE FROM vals WHERE key=?1"));
    q.bind(1, id).run();
}

} // namespace

bool Key::deleteSubkey(std::string_view name) {
    auto names = splitKeyPath(name);
    if (names.empty())
        throw Error(ErrorCode::BadPath, "no subkey named to delete under " + impl_->fullName());
    bool deleted = false;
    for (auto& part : impl_->deletableParts()) {
        std::string fold = part.fold.empty() ? foldPath(names) : part.fold + "\\" + foldPath(names);
        part.hive->write([&] {
            auto row = part.hive->findKey(fold);
            if (!row)
                return;
            sql::Use has(part.hive->statement("SELECT 1 FROM keys WHERE parent=?1 LIMIT 1"));
            has.bind(1, row->id);
            if (has.step())
                return; // it has subkeys of its own
            sql::Use del(part.hive->statement("DELETE FROM keys WHERE id=?1"));
            del.bind(1, row->id).run();
            deleted = true;
        });
    }
    return deleted;
}

bool Key::deleteTree(std::string_view name) {
    auto names = splitKeyPath(name);
    bool deleted = false;
    for (auto& part : impl_->deletableParts()) {
        part.hive->write([&] {
            if (names.empty()) {
                if (!part.hive->keyExists(part.id))
                    return;
                deleteBelow(*part.hive, part.id, part.fold);
                deleted = true;
                return;
            }
            std::string fold =
                part.fold.empty() ? foldPath(names) : part.fold + "\\" + foldPath(names);
            auto row = part.hive->findKey(fold);
            if (!row)
                return;
            deleteBelow(*part.hive, row->id, fold);
            sql::Use del(part.hive->statement("DELETE FROM keys WHERE id=?1"));
            del.bind(1, row->id).run();
            deleted = true;
        });
    }
    return deleted;
}

bool deleteKeyTree(Root root, std::string_view path) {
    auto names = splitKeyPath(path);
    if (names.empty()) {
        auto key = Key::open(root, "", Key::Access::ReadWrite);
        if (!key)
            throw Error(ErrorCode::AccessDenied,
                        std::string("registry root ") + rootName(root) + " cannot be written");
        return key->deleteTree("");
    }
    std::string last = names.back();
    names.pop_back();
    auto parent = Key::open(root, joinKeyPath(names), Key::Access::ReadWrite);
    if (!parent) {
        if (Key::open(root, path, Key::Access::Read))
            throw Error(ErrorCode::AccessDenied, "registry key " + std::string(rootName(root)) +
                                                     "\\" + std::string(path) +
                                                     " cannot be deleted by this process");
        return false;
    }
    return parent->deleteTree(last);
}

void closeHives() {
    Hive::closeUnused();
}

std::string hiveFolder(Root root) {
    return Hive::folder(root == Root::CurrentUser ? HiveKind::User : HiveKind::Machine);
}

} // namespace morvane::registry
