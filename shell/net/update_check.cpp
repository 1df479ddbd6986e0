/*
 * Runs the periodic update check. IsDue compares the days since the stored last check with the
 * stored interval. FetchUpdateFile downloads the update file and the animations into the Morvane
 * documents folder, and ReadUpdateFile then takes that path, parses the file, stores the link
 * lists, records when to check again and removes the file. Every download uses the settings'
 * transfer options, capped in size and tied to the shared stop flag.
 */
#include "shell/net/update_check.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/version/version.h"
#include "shell/fileversion.h"
#include "shell/folders.h"
#include "shell/net/day_number.h"
#include "shell/net/link_lists.h"
#include "shell/net/part_file.h"
#include "shell/net/update_file.h"
#include "shell/net/update_server.h"
#include "shell/regedit.h"

namespace morvane::shell::net {

namespace fs = std::filesystem;

namespace {

// Values under the settings key: the day of the last check and the number of days to wait before
// the next one.
constexpr const char* kLastValue = "Last";
constexpr const char* kNextValue = "Next";
// Animations are small pictures; far larger answers are not ones.
constexpr int64_t kMaxAnimationBytes = int64_t{16} << 20;

std::string MorvaneDocumentsFolder() {
    return DocumentsFolder() + "/Morvane";
}

bool MakeFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

} // namespace

std::string AnimationName(int number) {
    return "FMovie" + std::to_string(number) + ".gif";
}

std::string AnimationFolder() {
    return MorvaneDocumentsFolder() + "/FMovies/";
}

UpdateCheck::UpdateCheck(UpdateCheckSettings settings, const std::atomic<bool>* stop)
    : settings_(std::move(settings)), stop_(stop) {}

bool UpdateCheck::IsDue() const {
    const TRegedit key(settings_.settingsKey);
    const int32_t last = key.ReadInteger(kLastValue, 0);
    const int32_t next = key.ReadInteger(kNextValue, 1);
    return ElapsedDays(NowAsDayNumber(), last) >= next;
}

TransferOptions UpdateCheck::TransferWithin(int64_t maxBytes) const {
    TransferOptions options = settings_.transfer;
    // The smaller cap wins: a 2 GiB setting and the 16 MiB animation cap give 16 MiB. The stop
    // flag is always this check's own.
    options.maxBytes = std::min(options.maxBytes, maxBytes);
    options.stop = stop_;
    return options;
}

std::string UpdateCheck::FetchUpdateFile() {
    const std::string folder = MorvaneDocumentsFolder();
    if (!MakeFolder(folder))
        return {};
    // A name of this check's own, replaced by the download or removed when
    // it fails.
    const std::string path = CreateUniqueFile(folder, "ZEMUpdate-", ".xml");
    if (path.empty())
        return {};
    TDownloader updateFile(TransferWithin(TXMLZEMUpdateType::kMaxBytes));
    // A failed download removes the placeholder, but the path is still returned; ReadUpdateFile
    // then finds no regular file there.
    if (!updateFile.DownloadToFile(UpdateAddress(kUpdateFilePath), path)) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }

    const std::string animations = AnimationFolder();
    // Animations are tried even when the update file failed; their failures are ignored, and the
    // stop flag is checked before each one.
    if (!Stopped() && MakeFolder(animations)) {
        TDownloader animation(TransferWithin(kMaxAnimationBytes));
        for (int n = 1; n <= kAnimationCount && !Stopped(); ++n) {
            const std::string name = AnimationName(n);
            animation.DownloadToFile(UpdateAddress(std::string(kAnimationsPath) + name),
                                     animations + name);
        }
    }
    return path;
}

std::optional<std::string> UpdateCheck::ReadUpdateFile(const std::string& path) {
    const TRegedit key(settings_.settingsKey);
    // Written first, so every call, even a failed or stopped one, moves the last-check day to
    // today.
    key.WriteInteger(kLastValue, TodayNumber());

    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) {
        key.WriteInteger(kNextValue, kDaysAfterBadFile);
        return std::string(version::kUnknownVersion);
    }
    auto update = LoadZEMUpdate(path, nullptr, stop_);
    if (!update && Stopped()) {
        // Closing the window is no verdict on the file: "Next" stays.
        fs::remove(path, error);
        return std::nullopt;
    }
    if (!update) {
        key.WriteInteger(kNextValue, kDaysAfterBadFile);
        fs::remove(path, error);
        return std::string(version::kUnknownVersion);
    }

    std::vector<std::string> keys;
    std::vector<std::string> links;
    for (const TXMLKeyRecordType& record : update->KeyRecord().Items()) {
        keys.push_back(record.Key());
        links.push_back(record.Link());
    }
    // Each record adds one key and one link at the same index, so the two lists stay parallel; a
    // throw here leaves Next unchanged and the file in place.
    StoreMultiString(keys, kKeysValue);
    StoreMultiString(links, kLinksValue);

    key.WriteInteger(kNextValue, kDaysAfterGoodFile);
    fs::remove(path, error);

    // A negative number asks for no version; otherwise it indexes the update file's version list.
    if (settings_.programNumber < 0)
        return std::nullopt;
    return update->Versions().Item(static_cast<size_t>(settings_.programNumber));
}

std::string UpdateCheck::CurrentVersion() const {
    return GetFileVersionText(settings_.programFile.empty() ? ExecutablePath()
                                                            : settings_.programFile);
}

} // namespace morvane::shell::net
