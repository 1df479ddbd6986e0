/*
 * ExamineInputFile tests one path from cheapest to dearest: file status, extension, opening in the
 * converter, then duration. InputChecks runs it ahead on worker threads that share one
 * mutex-guarded cursor, next_, and store results in verdicts_ by index. Take reads the verdicts in
 * order, raises taken_ to let the workers advance, and examines a file inline when no thread
 * exists or no thread has started it. The destructor sets stopping_ and joins the threads, each of
 * which first finishes the file in hand.
 */
#include "converter/input_checks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "converter/texts.h"
#include "platform/com/bstr.h"

namespace morvane::converter {
namespace {

// Lowercased so ".VOB" and ".vob" are refused alike; tolower gets an unsigned char value, because
// a negative char is outside its range.
std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

InputVerdict Refused(shell::MessageKind kind, const shell::TextId& why, bool withPath) {
    InputVerdict verdict;
    verdict.reason = why;
    verdict.kind = kind;
    verdict.withPath = withPath;
    return verdict;
}

} // namespace

InputVerdict ExamineInputFile(const std::string& path, IVideoConverter* converter) {
    // What is not a file at all is said so, not blamed on its format.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A status error other than "not found" (a denied path, say) falls through, and the converter
    // decides.
    if (status.type() == std::filesystem::file_type::not_found)
        return Refused(shell::MessageKind::Error, texts::kInputMissing, true);
    if (status.type() == std::filesystem::file_type::directory)
        return Refused(shell::MessageKind::Error, texts::kInputIsFolder, true);

    const std::string extension = LowerExtension(path);
    if (extension == ".ifo" || extension == ".vob" || extension == ".bup")
        return Refused(shell::MessageKind::Information, texts::kNotATitle, true);

    morvane::com::Bstr name(path);
    if (converter->Open(name.get()) != S_OK)
        return Refused(shell::MessageKind::Error, texts::kCannotOpenFile, false);

    double duration = 0.0;
    if (FAILED(converter->get_Duration(&duration)))
        return Refused(shell::MessageKind::Error, texts::kCannotOpenFile, false);
    // Zero is no playing time; so is a negative or undefined length.
    if (duration == 0.0 || !(duration > 0.0))
        return Refused(shell::MessageKind::Information, texts::kNotATitle, true);
    InputVerdict verdict;
    verdict.accepted = true;
    verdict.duration = duration;
    return verdict;
}

InputChecks::InputChecks(std::vector<std::string> paths, IVideoConverter* inlineConverter,
                         std::vector<morvane::com::ComPtr<IVideoConverter>> converters)
    : paths_(std::move(paths)), inlineConverter_(inlineConverter),
      converters_(std::move(converters)), verdicts_(paths_.size()) {
    // With one path or none there is nothing to look at ahead, so threads_ stays empty and Take
    // examines on the caller's thread.
    if (paths_.size() < 2)
        return; // nothing to do ahead
    try {
        for (const auto& converter : converters_)
            threads_.emplace_back([this, c = converter.get()] { Work(c); });
    } catch (...) {
        // Fewer threads (or none) only means less is done ahead.
    }
}

InputChecks::~InputChecks() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void InputChecks::Work(IVideoConverter* converter) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Workers sleep while the cursor is kAhead or more past taken_. With taken_ 3 and kAhead
        // 4, they claim indexes up to 6 and then wait for Take to move on.
        changed_.wait(
            lock, [&] { return stopping_ || next_ >= paths_.size() || next_ < taken_ + kAhead; });
        if (stopping_ || next_ >= paths_.size())
            return;
        const size_t index = next_++;
        // The work runs unlocked so threads and Take proceed in parallel; the index was claimed
        // under the lock, so no two threads examine the same file.
        lock.unlock();
        InputVerdict verdict;
        try {
            verdict = ExamineInputFile(paths_[index], converter);
        } catch (...) {
            // A converter that throws still yields a verdict; otherwise Take would wait forever on
            // this index.
            verdict = Refused(shell::MessageKind::Error, texts::kCannotOpenFile, false);
        }
        lock.lock();
        verdicts_[index] = std::move(verdict);
        // One condition serves both Take, waiting for this index, and workers, waiting for room
        // ahead.
        changed_.notify_all();
    }
}

InputVerdict InputChecks::Take(size_t index) {
    std::unique_lock lock(mutex_);
    taken_ = std::max(taken_, index);
    changed_.notify_all();
    if (threads_.empty() || index >= verdicts_.size()) {
        lock.unlock();
        return ExamineInputFile(paths_.at(index), inlineConverter_);
    }
    // A file no thread has begun is examined here rather than waited for.
    if (next_ == index) {
        ++next_;
        lock.unlock();
        return ExamineInputFile(paths_[index], inlineConverter_);
    }
    changed_.wait(lock, [&] { return verdicts_[index].has_value(); });
    return *verdicts_[index];
}

} // namespace morvane::converter
