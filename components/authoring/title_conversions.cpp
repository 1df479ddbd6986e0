#include "components/authoring/title_conversions.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "components/authoring/core_use.h"
#include "platform/com/hresult.h"
#include "platform/paths/paths.h"
#include "platform/unicode/utf8.h"

namespace morvane::authoring {
namespace {

using morvane::unicode::DisplayUtf8;

constexpr auto kPollPeriod = std::chrono::milliseconds(50);
// How long one conversion is watched before its use of the cores counts,
// and how long a window of measurement lasts before it starts afresh (so it
// tells how the conversion runs now, not how it started). The first look is
// short: a short clip's whole conversion may take a quarter of a second.
constexpr auto kFirstLook = std::chrono::milliseconds(100);
constexpr auto kWindow = std::chrono::seconds(2);
// While one conversion runs, this much of a core standing idle on average
// leaves room for a second.
constexpr double kIdleCore = 0.5;

constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorHandleDiskFull = 39;

// Why the conversion of title `number` stopped, in words for the user.
std::string DescribeFailure(size_t number, const TitleJob& job, const TranscodeFailure& failure) {
    const std::string title = "title " + std::to_string(number);
    if (failure.status == HRESULT_FROM_WIN32(kErrorDiskFull) ||
        failure.status == HRESULT_FROM_WIN32(kErrorHandleDiskFull))
        return "no space left on device while writing " + paths::FileNameOf(job.output) + " (" +
               title + ")";
    if (failure.status == E_ACCESSDENIED)
        return "permission denied while writing " + DisplayUtf8(job.output) + " (" + title + ")";
    std::string text =
        "the converter could not read " + title + " (" + DisplayUtf8(job.source) + ")";
    if (!failure.description.empty())
        text += ": " + failure.description;
    return text;
}

} // namespace

TitleConversions::TitleConversions(std::vector<TitleJob> jobs, TitleOutput output, int titlesAtOnce)
    : jobs_(std::move(jobs)), output_(output),
      titlesAtOnce_(std::clamp(titlesAtOnce, 0, VOBRIX_MAX_TITLES_AT_ONCE)) {
    for (const TitleJob& job : jobs_)
        total_ += job.duration > 0.0 ? job.duration : 0.0;
}

double TitleConversions::Weight(size_t index) const {
    if (total_ > 0.0)
        return jobs_[index].duration > 0.0 ? jobs_[index].duration / total_ : 0.0;
    return 1.0 / static_cast<double>(jobs_.size());
}

void TitleConversions::StopAll(std::vector<Running>& running) {
    for (const Running& r : running)
        jobs_[r.index].title->StopConversion();
    running.clear();
}

StepResult TitleConversions::Run(ProgressBeat& beat, double start, double range) {
    mostAtOnce_ = 0;
    failure_ = {};
    // The converter may take a moment to start; the receivers hear the
    // current value first when it is due.
    if (!beat.Beat())
        return StepEnd::Stopped;

    CoreUse cores;
    auto roomForAnother = [&](size_t runningCount) {
        if (titlesAtOnce_ != 0)
            return runningCount < static_cast<size_t>(titlesAtOnce_);
        if (runningCount == 0)
            return true;
        if (runningCount >= 2 || cores.Cores() < 2)
            return false;
        const std::optional<double> idle = cores.IdleCores(kFirstLook);
        if (idle && *idle >= kIdleCore)
            return true;
        if (cores.Age() > kWindow)
            cores.Restart();
        return false;
    };

    std::vector<Running> running;
    size_t next = 0;
    double finished = 0.0; // weight of the titles done
    int16_t reported = beat.State();
    for (;;) {
        while (next < jobs_.size() && roomForAnother(running.size())) {
            TitleJob& job = jobs_[next];
            if (!job.title->StartConversion(job.output, output_, failure_)) {
                failedIndex_ = next;
                StopAll(running);
                return errors::Fail(DescribeFailure(next + 1, job, failure_));
            }
            running.push_back({next, 0.0});
            ++next;
            cores.Restart();
        }
        mostAtOnce_ = std::max(mostAtOnce_, static_cast<int>(running.size()));

        for (auto it = running.begin(); it != running.end();) {
            TitleJob& job = jobs_[it->index];
            double processed = 0.0;
            switch (job.title->PollConversion(processed, failure_)) {
            case ConversionState::Running:
                it->processed = std::max(it->processed, processed);
                ++it;
                break;
            case ConversionState::Done:
                job.title->ConversionDone(job.output);
                finished += Weight(it->index);
                it = running.erase(it);
                cores.Restart();
                break;
            case ConversionState::Failed:
                failedIndex_ = it->index;
                running.erase(it);
                StopAll(running);
                return errors::Fail(DescribeFailure(failedIndex_ + 1, job, failure_));
            }
        }
        if (running.empty() && next >= jobs_.size())
            return StepEnd::Done;

        double share = finished;
        for (const Running& r : running) {
            const double duration = jobs_[r.index].duration;
            // A title without a known length counts from the start of its share.
            if (duration > 0.0)
                share += Weight(r.index) * std::clamp(r.processed / duration, 0.0, 1.0);
        }
        const auto state =
            std::max(reported, static_cast<int16_t>(std::clamp(share, 0.0, 1.0) * range + start));
        reported = state;
        if (beat.Report(state) == -1) {
            StopAll(running);
            return StepEnd::Stopped;
        }
        std::this_thread::sleep_for(kPollPeriod);
    }
}

} // namespace morvane::authoring
