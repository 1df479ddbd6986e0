// The steps of one update check: whether one is due, fetching the update file
// and the progress-window animations from the update server, and reading the
// update file into the settings and the latest version of this program.
//
// Settings under the program's key (current user): "Last", the day number of
// the last check (default 0), and "Next", the days to wait after it (default
// 1; 15 after a good update file, 5 after a missing or unreadable one).
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include "shell/net/downloader.h"
#include "shell/net/net_texts.h"
#include "shell/texts.h"

namespace morvane::shell::net {

struct UpdateCheckSettings {
    // The program's settings key under the current user, e.g.
    // "SOFTWARE\Morvane\Torvesk".
    std::string settingsKey;
    // This program's index in the update file's version list (the burner 6,
    // the converter 10).
    int programNumber = 0;
    // The program file whose version is compared; empty: the running program.
    std::string programFile;
    // The question asked when a newer version exists.
    TextId question = kNewerVersionQuestion;
    // Time-outs, trusted certificates; the check sets its own size bounds.
    TransferOptions transfer;
    // Opens the download page after Yes; empty: OpenDocument.
    std::function<void(const std::string&)> openDocument;
};

inline constexpr const char* kUpdateFilePath = "/update/ZEMUpdate.xml";
inline constexpr const char* kAnimationsPath = "/update/";
inline constexpr int kAnimationCount = 4;
inline constexpr int32_t kDaysAfterGoodFile = 15;
inline constexpr int32_t kDaysAfterBadFile = 5;

// "FMovie1.gif" .. "FMovie4.gif".
std::string AnimationName(int number);
// <documents>/Morvane/FMovies/, where the progress windows look for them.
std::string AnimationFolder();

class UpdateCheck {
public:
    // STOP, when given, ends a running download when set (from any thread).
    explicit UpdateCheck(UpdateCheckSettings settings, const std::atomic<bool>* stop = nullptr);

    const UpdateCheckSettings& Settings() const { return settings_; }

    // True when at least "Next" days have passed since "Last" (either way).
    bool IsDue() const;

    // Downloads the update file into a file of this check's own in
    // <documents>/Morvane (so two programs checking at once never share one)
    // and returns its path; the file is missing when the download failed.
    // Empty when that folder cannot be made. Then refreshes the animations in
    // AnimationFolder(), each one only when its download succeeds.
    std::string FetchUpdateFile();

    // Writes "Last" (today), then: no file at PATH, or no well-formed update
    // file there -> "Next" 5 and "0.0.0.0"; otherwise the link lists are
    // stored, "Next" becomes 15 and the result is the version text at the
    // program number, nullopt when the list is shorter. The file is deleted.
    // A stop request ends the reading at once: nullopt, "Next" unchanged.
    std::optional<std::string> ReadUpdateFile(const std::string& path);

    // The current version: that of the program file.
    std::string CurrentVersion() const;

private:
    bool Stopped() const { return stop_ && stop_->load(); }
    TransferOptions TransferWithin(int64_t maxBytes) const;

    UpdateCheckSettings settings_;
    const std::atomic<bool>* stop_;
};

} // namespace morvane::shell::net
