// Whether files can be DVD titles, looked at ahead of their use: while the
// caller adds one file to the project, the files after it are examined on
// threads of their own (one per core, at most two), each with a video
// converter of its own. The answers are taken in the files' order, so rows,
// project titles and messages keep the order the files were given in.
// Memory and the work done ahead stay bounded: examination runs at most a
// few files beyond the last one taken.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/comptr.h"
#include "components/videoconverter/ivideoconverter.h"
#include "shell/message.h"
#include "shell/texts.h"

namespace morvane::converter {

// What examining one file found: accepted with its duration, or the reason
// to show and how (the path above the text or not).
struct InputVerdict {
    bool accepted = false;
    double duration = 0.0;
    std::optional<shell::TextId> reason;
    shell::MessageKind kind = shell::MessageKind::Information;
    bool withPath = false;
};

// An existing file (not a folder), not a DVD-Video part, opened by the
// converter, with a playing time. Safe on any thread with a converter the
// thread alone uses.
[[nodiscard]] InputVerdict ExamineInputFile(const std::string& path, IVideoConverter* converter);

class InputChecks {
public:
    // With no converters every file is examined by Take itself (on the
    // caller's converter, `inlineConverter`); else one thread per converter.
    InputChecks(std::vector<std::string> paths, IVideoConverter* inlineConverter,
                std::vector<morvane::com::ComPtr<IVideoConverter>> converters);
    ~InputChecks();
    InputChecks(const InputChecks&) = delete;
    InputChecks& operator=(const InputChecks&) = delete;

    // The verdict on file `index`, waiting for it when needed. Indexes are
    // taken in increasing order.
    InputVerdict Take(size_t index);

    // How many files are examined at most beyond the last one taken.
    static constexpr size_t kAhead = 4;

private:
    void Work(IVideoConverter* converter);

    std::vector<std::string> paths_;
    IVideoConverter* inlineConverter_;
    std::vector<morvane::com::ComPtr<IVideoConverter>> converters_;
    std::vector<std::optional<InputVerdict>> verdicts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t next_ = 0;  // the next file a thread examines
    size_t taken_ = 0; // files taken so far
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace morvane::converter
