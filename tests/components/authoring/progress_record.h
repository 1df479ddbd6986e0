// What a progress receiver heard: every value with the time it came, and the
// views the tests need of them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace morvane::authoring::test {

// Time is a figure here, never a pass/fail condition (a busy machine stretches
// every gap): the test prints it, keeps it in its XML report, and
// bench/authoring/progress.sh gathers the figures of a run.
inline void ReportMilliseconds(const std::string& name, std::chrono::nanoseconds time) {
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
    ::testing::Test::RecordProperty(name, std::to_string(ms));
    std::printf("[ timing   ] %s %lld ms\n", name.c_str(), ms);
}

class ProgressRecord {
public:
    using Clock = std::chrono::steady_clock;

    void Add(int16_t value) {
        values_.push_back(value);
        times_.push_back(Clock::now());
    }
    void Clear() {
        values_.clear();
        times_.clear();
    }
    const std::vector<int16_t>& Values() const { return values_; }
    bool Empty() const { return values_.empty(); }
    size_t Size() const { return values_.size(); }

    // The values that differ from the one before them (the first compared
    // with `start`): what moved, without the repeats a waiting step sends.
    std::vector<int16_t> Changes(int16_t start) const {
        std::vector<int16_t> changes;
        int16_t last = start;
        for (int16_t v : values_) {
            if (v != last)
                changes.push_back(v);
            last = v;
        }
        return changes;
    }

    // The longest silence between two values heard, and where it ended.
    std::chrono::milliseconds LongestGap(size_t* endingAt = nullptr) const {
        std::chrono::milliseconds longest{0};
        for (size_t i = 1; i < times_.size(); ++i) {
            auto gap =
                std::chrono::duration_cast<std::chrono::milliseconds>(times_[i] - times_[i - 1]);
            if (gap > longest) {
                longest = gap;
                if (endingAt)
                    *endingAt = i;
            }
        }
        return longest;
    }

    Clock::time_point TimeOf(size_t index) const { return times_.at(index); }

private:
    std::vector<int16_t> values_;
    std::vector<Clock::time_point> times_;
};

} // namespace morvane::authoring::test
