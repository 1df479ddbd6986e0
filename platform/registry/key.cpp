/*
 * Opens registry keys as rows in one or two hive files and reads, writes, lists and deletes their
 * values and subkeys. Key::Open turns a root and path into KeyParts, one per hive that holds the
 * key, each bound to that hive's shared connection; reads walk the parts in order, so the user
 * hive shadows the machine hive under the classes root. Writes all go to one write hive, where
 * WriteId makes the key on first write if only the other hive had it. Deletions act on every part
 * whose hive this process may write, each in its own transaction.
 */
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

// Must build the same string as Hive::CreateKey, since FindKey looks keys up by it:
// {"Software","Classes"} gives FoldName("Software") + "\" + FoldName("Classes"). An empty list
// gives "", the root row's fold.
std::string FoldPath(const std::vector<std::string>& names) {
    std::string fold;
    for (const auto& n : names) {
        if (!fold.empty())
            fold += '\\';
        fold += FoldName(n);
    }
    return fold;
}

// Used only in error messages; the fallback covers values outside the enum.
const char* TypeName(ValueType t) {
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
    // The row id in that hive; ids are never reused, so a missing id means the key was deleted.
    int64_t id;
    std::string fold; // the folded path inside the hive
};

// Built only by Key::Open; Key forwards every call to it.
struct Key::Impl {
    Root root;
    Access access;
    std::string path;                    // relative to the root, as first written
    std::vector<std::string> names;      // as the caller gave them
    // User parts come first (ReadKinds lists User first and WriteId inserts User parts at the
    // front), so the user hive wins on reads.
    std::vector<KeyPart> parts;          // in reading order
    // Set from WriteKindOf only when the key is opened for writing or creating.
    HiveKind writeKind = HiveKind::User; // where writes go
    std::shared_ptr<Hive> writeHive;     // set when opened for writing

    std::string FullName() const {
        return path.empty() ? RootName(root) : std::string(RootName(root)) + "\\" + path;
    }
    // For the classes root the stored path gains the Software\Classes prefix, so {".txt"} becomes
    // {"Software","Classes",".txt"}; other roots use the names as given.
    std::vector<std::string> HiveNames() const {
        if (root != Root::ClassesRoot)
            return names;
        std::vector<std::string> all = kClassesPrefix;
        all.insert(all.end(), names.begin(), names.end());
        return all;
    }
    // The pointer is into parts and goes stale once WriteId inserts a part.
    KeyPart* PartOf(HiveKind kind) {
        for (auto& p : parts)
            if (p.kind == kind)
                return &p;
        return nullptr;
    }

    // writeHive is null for keys opened for reading, because Open resets it.
    void RequireWrite() const {
        if (access != Access::ReadWrite || !writeHive)
            throw Error(ErrorCode::AccessDenied,
                        "registry key " + FullName() + " is open for reading only");
    }

    // The key's id in the write hive, inside a write transaction; makes the
    // key there when only the other hive of the classes root held it.
    int64_t WriteId() {
        // The part may hold a read-only connection from ForReading; it is switched to the writable
        // one. The id check catches a key deleted since it was opened, by this or another process.
        if (KeyPart* part = PartOf(writeKind)) {
            part->hive = writeHive;
            if (!writeHive->KeyExists(part->id))
                throw Error(ErrorCode::NotFound,
                            "registry key " + FullName() + " has been deleted");
            return part->id;
        }
        // Runs inside the caller's Write transaction, whose nested call runs inline; reached when
        // only the other classes-root hive held the key.
        auto row = writeHive->CreateKey(HiveNames());
        KeyPart made{writeKind, writeHive, row.id, FoldPath(HiveNames())};
        // Keeps the user part first so later reads still prefer the user hive.
        if (writeKind == HiveKind::User)
            parts.insert(parts.begin(), std::move(made));
        else
            parts.push_back(std::move(made));
        return row.id;
    }

    // Every hive holding the key that this process may change, for deletions.
    std::vector<KeyPart> DeletableParts() {
        RequireWrite();
        std::vector<KeyPart> out;
        for (const auto& p : parts) {
            // Parts in other hives get a writable connection only when ForWriting allows it; parts
            // it refuses (nullptr) are skipped, so their rows stay.
            auto hive = p.kind == writeKind ? writeHive : Hive::ForWriting(p.kind);
            if (hive)
                out.push_back(KeyPart{p.kind, hive, p.id, p.fold});
        }
        return out;
    }
};

namespace {

// Order matters: the first hive listed is the first read and the first to name a key.
std::vector<HiveKind> ReadKinds(Root root) {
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

HiveKind WriteKindOf(Root root) {
    switch (root) {
    case Root::CurrentUser:
        return HiveKind::User;
    case Root::LocalMachine:
        return HiveKind::Machine;
    case Root::ClassesRoot:
        // The classes root writes to the machine hive when this process may write it, and falls
        // back to the user hive otherwise; this is judged when the key is opened.
        return Hive::Writable(HiveKind::Machine) ? HiveKind::Machine : HiveKind::User;
    }
    return HiveKind::User;
}

// Decodes a row by its stored type number. DWords are stored as non-negative 64-bit integers, so
// the cast gives back the full 0 to 4294967295 range; multi-strings are split from the blob
// JoinMultiString wrote.
Value RowValue(const sql::Use& q, int typeCol, int dataCol, const std::string& where) {
    Value v;
    int64_t type = q.Integer(typeCol);
    switch (type) {
    case static_cast<int64_t>(ValueType::DWord):
        v.type = ValueType::DWord;
        v.dword = static_cast<uint32_t>(q.Integer(dataCol));
        break;
    case static_cast<int64_t>(ValueType::String):
        v.type = ValueType::String;
        v.string = q.Text(dataCol);
        break;
    case static_cast<int64_t>(ValueType::MultiString):
        v.type = ValueType::MultiString;
        v.strings = SplitMultiString(q.Blob(dataCol));
        break;
    case static_cast<int64_t>(ValueType::Binary): {
        v.type = ValueType::Binary;
        std::string bytes = q.Blob(dataCol);
        v.binary.assign(bytes.begin(), bytes.end());
        break;
    }
    default:
        // Another program's type: the value is there, but not as anything
        // this store reads.
        throw Error(ErrorCode::WrongType,
                    where + " has a value of unknown type " + std::to_string(type));
    }
    return v;
}

} // namespace

Key::Key(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Key::Key(Key&&) noexcept = default;
Key& Key::operator=(Key&&) noexcept = default;
Key::~Key() = default;

Root Key::GetRoot() const {
    return impl_->root;
}
const std::string& Key::Path() const {
    return impl_->path;
}

std::optional<Key> Key::Open(Root root, std::string_view path, Access access, bool create) {
    auto impl = std::make_unique<Impl>();
    impl->root = root;
    impl->access = access;
    impl->names = SplitKeyPath(path);
    // Where writes go matters only to keys opened for writing or creating.
    if (access == Access::ReadWrite || create)
        impl->writeKind = WriteKindOf(root);
    const std::vector<std::string> hiveNames = impl->HiveNames();
    const std::string fold = FoldPath(hiveNames);

    // Checked before any file is touched, so a key that cannot be written is never created.
    if (access == Access::ReadWrite && !Hive::Writable(impl->writeKind))
        return std::nullopt; // this process may not write there
    // The hive file is made only when a key is to be made in it.
    if (create)
        impl->writeHive = Hive::ForWriting(impl->writeKind);

    for (HiveKind kind : ReadKinds(root)) {
        auto hive =
            (kind == impl->writeKind && impl->writeHive) ? impl->writeHive : Hive::ForReading(kind);
        if (!hive)
            continue;
        std::optional<Hive::KeyRow> row;
        // Only the write hive, when creating, makes missing keys; other hives are just searched.
        if (create && hive == impl->writeHive)
            hive->Write([&] { row = hive->CreateKey(hiveNames); });
        else
            hive->Read([&] { row = hive->FindKey(fold); });
        if (!row)
            continue;
        if (impl->parts.empty()) {
            // The path as first written, without the classes prefix.
            std::string shown = row->path;
            // Rows store the full path, e.g. "Software\Classes\.txt"; dropping the two prefix
            // names leaves ".txt".
            if (root == Root::ClassesRoot) {
                auto names = SplitKeyPath(shown);
                names.erase(names.begin(), names.begin() + kClassesPrefix.size());
                shown = JoinKeyPath(names);
            }
            impl->path = std::move(shown);
        }
        impl->parts.push_back(KeyPart{kind, hive, row->id, fold});
    }
    // The key is in no hive, or creating it was not possible.
    if (impl->parts.empty())
        return std::nullopt;
    // Read access drops the write connection so RequireWrite refuses writes; read-write access
    // needs one even when the key was found only in a read-only hive.
    if (access == Access::Read)
        impl->writeHive.reset();
    else if (!impl->writeHive)
        impl->writeHive = Hive::ForWriting(impl->writeKind);
    // ForWriting can still give nullptr if the hive became unwritable after the check above.
    if (access == Access::ReadWrite && !impl->writeHive)
        return std::nullopt;
    return Key(std::move(impl));
}

bool Key::HasValue(std::string_view name) const {
    return GetValue(name).has_value();
}

// Each part is read in its own snapshot; the first hive holding the value wins. An empty name is
// the default value, shown as (default) in errors.
std::optional<Value> Key::GetValue(std::string_view name) const {
    const std::string fold = FoldName(name);
    for (const auto& part : impl_->parts) {
        std::optional<Value> found;
        part.hive->Read([&] {
            sql::Use q(
                part.hive->Statement("SELECT type, data FROM vals WHERE key=?1 AND fold=?2"));
            q.Bind(1, part.id).Bind(2, fold);
            if (q.Step())
                found = RowValue(q, 0, 1, "registry key " + impl_->FullName());
        });
        if (found)
            return found;
    }
    return std::nullopt;
}

namespace {

Value TypedValue(const std::optional<Value>& v, ValueType wanted, std::string_view name,
                 const std::string& keyName) {
    std::string shown = name.empty() ? "(default)" : "\"" + std::string(name) + "\"";
    if (!v)
        throw Error(ErrorCode::NotFound,
                    "registry value " + shown + " does not exist in " + keyName);
    if (v->type != wanted)
        throw Error(ErrorCode::WrongType, "registry value " + shown + " in " + keyName + " is " +
                                              TypeName(v->type) + ", not " + TypeName(wanted));
    return *v;
}

} // namespace

uint32_t Key::ReadDWord(std::string_view name) const {
    return TypedValue(GetValue(name), ValueType::DWord, name, impl_->FullName()).dword;
}

std::string Key::ReadString(std::string_view name) const {
    return TypedValue(GetValue(name), ValueType::String, name, impl_->FullName()).string;
}

std::vector<std::string> Key::ReadMultiString(std::string_view name) const {
    return TypedValue(GetValue(name), ValueType::MultiString, name, impl_->FullName()).strings;
}

std::vector<uint8_t> Key::ReadBinary(std::string_view name) const {
    return TypedValue(GetValue(name), ValueType::Binary, name, impl_->FullName()).binary;
}

void Key::SetValue(std::string_view name, const Value& value) {
    impl_->RequireWrite();
    auto& hive = *impl_->writeHive;
    const std::string fold = FoldName(name);
    // The whole write, including any key WriteId makes, is one transaction, so a throw leaves
    // neither behind.
    hive.Write([&] {
        int64_t id = impl_->WriteId();
        // The name keeps the case it was first written in.
        sql::Use q(hive.Statement(
            "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data"));
        q.Bind(1, id).Bind(2, fold).Bind(3, name).Bind(4, static_cast<int64_t>(value.type));
        switch (value.type) {
        case ValueType::DWord:
            q.Bind(5, static_cast<int64_t>(value.dword));
            break;
        case ValueType::String:
            q.Bind(5, value.string);
            break;
        case ValueType::MultiString:
            q.BindBlob(5, JoinMultiString(value.strings));
            break;
        case ValueType::Binary:
            q.BindBlob(5, std::string_view(reinterpret_cast<const char*>(value.binary.data()),
                                           value.binary.size()));
            break;
        default:
            // Values outside the enum; the throw rolls back the transaction.
            throw Error(ErrorCode::WrongType, "unknown registry value type " +
                                                  std::to_string(static_cast<int>(value.type)));
        }
        q.Run();
    });
}

void Key::SetDWord(std::string_view name, uint32_t value) {
    Value v;
    v.type = ValueType::DWord;
    v.dword = value;
    SetValue(name, v);
}

void Key::SetString(std::string_view name, std::string_view value) {
    Value v;
    v.type = ValueType::String;
    v.string = value;
    SetValue(name, v);
}

void Key::SetMultiString(std::string_view name, const std::vector<std::string>& value) {
    Value v;
    v.type = ValueType::MultiString;
    v.strings = value;
    SetValue(name, v);
}

void Key::SetBinary(std::string_view name, const std::vector<uint8_t>& value) {
    Value v;
    v.type = ValueType::Binary;
    v.binary = value;
    SetValue(name, v);
}

// Deletes the value from every hive this process may write; true when any hive had it. Hives are
// changed one transaction each, not together.
bool Key::DeleteValue(std::string_view name) {
    const std::string fold = FoldName(name);
    bool deleted = false;
    for (auto& part : impl_->DeletableParts()) {
        part.hive->Write([&] {
            sql::Use q(part.hive->Statement("DELETE FROM vals WHERE key=?1 AND fold=?2"));
            q.Bind(1, part.id).Bind(2, fold).Run();
            deleted = deleted || part.hive->Changes() > 0;
        });
    }
    return deleted;
}

namespace {

// Keeps one entry per folded name, the first list's spelling winning, then sorts by folded name.
// E.g. user ("abc","Abc") and machine ("abc","ABC"), ("b","B") give {"Abc","B"}.
std::vector<std::string>
MergedNames(const std::vector<std::vector<std::pair<std::string, std::string>>>& lists) {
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

// Lists direct children through the parent column of each hive's part, merged so user spellings
// win.
std::vector<std::string> Key::SubkeyNames() const {
    std::vector<std::vector<std::pair<std::string, std::string>>> lists;
    for (const auto& part : impl_->parts) {
        auto& list = lists.emplace_back();
        part.hive->Read([&] {
            sql::Use q(
                part.hive->Statement("SELECT fold, name FROM keys WHERE parent=?1 ORDER BY fold"));
            q.Bind(1, part.id);
            while (q.Step())
                list.emplace_back(q.Text(0), q.Text(1));
        });
    }
    return MergedNames(lists);
}

std::vector<std::string> Key::ValueNames() const {
    std::vector<std::vector<std::pair<std::string, std::string>>> lists;
    for (const auto& part : impl_->parts) {
        auto& list = lists.emplace_back();
        part.hive->Read([&] {
            sql::Use q(
                part.hive->Statement("SELECT fold, name FROM vals WHERE key=?1 ORDER BY fold"));
            q.Bind(1, part.id);
            while (q.Step())
                list.emplace_back(q.Text(0), q.Text(1));
        });
    }
    return MergedNames(lists);
}

namespace {

// Deletes everything below the key with folded path FOLD (not the key).
void DeleteBelow(Hive& hive, int64_t id, const std::string& fold) {
    // Empty fold is the root: every key but the root row (id 1) goes, and their values follow
    // through the foreign key's ON DELETE CASCADE.
    if (fold.empty()) {
        sql::Use(hive.Statement("DELETE FROM keys WHERE id<>1")).Run();
    } else {
        // Descendants' folded paths are FOLD + "\" + ...; "]" follows "\".
        sql::Use q(hive.Statement("DELETE FROM keys WHERE fold>=?1 AND fold<?2"));
        // For fold "a" the range is ["a\", "a]"), holding every "a\..." descendant but neither "a"
        // itself nor a sibling such as "ab".
        q.Bind(1, fold + "\\").Bind(2, fold + "]").Run();
    }
    // The key itself stays, so its values are removed here rather than by cascade.
    sql::Use q(hive.Statement("DELETE FROM vals WHERE key=?1"));
    q.Bind(1, id).Run();
}

} // namespace

// Deletes a key only when it has no subkeys, in each writable hive; a key with children is left
// and that hive adds nothing to the result.
bool Key::DeleteSubkey(std::string_view name) {
    auto names = SplitKeyPath(name);
    if (names.empty())
        throw Error(ErrorCode::BadPath, "no subkey named to delete under " + impl_->FullName());
    bool deleted = false;
    for (auto& part : impl_->DeletableParts()) {
        // part.fold is empty only at the root of CurrentUser or LocalMachine; classes-root folds
        // always carry the prefix.
        std::string fold = part.fold.empty() ? FoldPath(names) : part.fold + "\\" + FoldPath(names);
        part.hive->Write([&] {
            auto row = part.hive->FindKey(fold);
            if (!row)
                return;
            sql::Use has(part.hive->Statement("SELECT 1 FROM keys WHERE parent=?1 LIMIT 1"));
            has.Bind(1, row->id);
            if (has.Step())
                return; // it has subkeys of its own
            sql::Use del(part.hive->Statement("DELETE FROM keys WHERE id=?1"));
            del.Bind(1, row->id).Run();
            deleted = true;
        });
    }
    return deleted;
}

bool Key::DeleteTree(std::string_view name) {
    auto names = SplitKeyPath(name);
    bool deleted = false;
    for (auto& part : impl_->DeletableParts()) {
        part.hive->Write([&] {
            // An empty name clears this key's subkeys and values but keeps the key; a key deleted
            // meanwhile counts as nothing deleted.
            if (names.empty()) {
                if (!part.hive->KeyExists(part.id))
                    return;
                DeleteBelow(*part.hive, part.id, part.fold);
                deleted = true;
                return;
            }
            std::string fold =
                part.fold.empty() ? FoldPath(names) : part.fold + "\\" + FoldPath(names);
            auto row = part.hive->FindKey(fold);
            if (!row)
                return;
            DeleteBelow(*part.hive, row->id, fold);
            // Values of the removed key go with it through the cascade.
            sql::Use del(part.hive->Statement("DELETE FROM keys WHERE id=?1"));
            del.Bind(1, row->id).Run();
            deleted = true;
        });
    }
    return deleted;
}

bool DeleteKeyTree(Root root, std::string_view path) {
    auto names = SplitKeyPath(path);
    if (names.empty()) {
        // An empty path clears the whole root, which must be writable.
        auto key = Key::Open(root, "", Key::Access::ReadWrite);
        if (!key)
            throw Error(ErrorCode::AccessDenied,
                        std::string("registry root ") + RootName(root) + " cannot be written");
        return key->DeleteTree("");
    }
    std::string last = names.back();
    names.pop_back();
    // The tree is deleted through its parent, opened for writing.
    auto parent = Key::Open(root, JoinKeyPath(names), Key::Access::ReadWrite);
    if (!parent) {
        // Tells a key this process may not delete (it can still be read) from one that does not
        // exist, which returns false.
        if (Key::Open(root, path, Key::Access::Read))
            throw Error(ErrorCode::AccessDenied, "registry key " + std::string(RootName(root)) +
                                                     "\\" + std::string(path) +
                                                     " cannot be deleted by this process");
        return false;
    }
    return parent->DeleteTree(last);
}

// Closes only the hive connections that no open Key holds.
void CloseHives() {
    Hive::CloseUnused();
}

std::string HiveFolder(Root root) {
    // Every root but CurrentUser, the classes root included, maps to the machine hive's folder.
    return Hive::Folder(root == Root::CurrentUser ? HiveKind::User : HiveKind::Machine);
}

} // namespace morvane::registry
