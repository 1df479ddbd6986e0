/*
 * Keeps probe answers for the whole process, keyed by FileIdentity, in one deque in arrival order
 * behind one mutex. Store drops any older entry for the same device and inode, then evicts the
 * oldest entry once the limit is reached. Find searches linearly for an exact identity match. The
 * function-local statics are built on first use.
 */
#include "components/videoconverter/source_cache.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace morvane::videoconverter {
namespace {

constexpr std::size_t kMostAnswers = 512;

struct Entry {
    FileIdentity file;
    SourceInfo info;
};

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<Entry>& Entries() {
    static std::deque<Entry> entries;
    return entries;
}

} // namespace

SourceCache& SourceCache::Instance() {
    static SourceCache cache;
    return cache;
}

// Returns a copy, so the caller holds nothing under the lock.
std::optional<SourceInfo> SourceCache::Find(const FileIdentity& file) const {
    std::lock_guard lock(CacheMutex());
    for (const Entry& e : Entries())
        if (e.file == file)
            return e.info;
    return std::nullopt;
}

void SourceCache::Store(const FileIdentity& file, const SourceInfo& info) {
    std::lock_guard lock(CacheMutex());
    auto& entries = Entries();
    // A file seen again under the same inode (rewritten) replaces its old answer.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) {
                                     // Only device and inode are compared, so an entry with a
                                     // different size or modification time is removed too.
                                     return e.file.device == file.device &&
                                            e.file.inode == file.inode;
                                 }),
                  entries.end());
    // At 512 entries the oldest goes, so the deque never grows past 512.
    if (entries.size() >= kMostAnswers)
        entries.pop_front();
    entries.push_back({file, info});
}

void SourceCache::Clear() {
    std::lock_guard lock(CacheMutex());
    Entries().clear();
}

} // namespace morvane::videoconverter
