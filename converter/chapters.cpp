/*
 * Computes evenly spaced chapter times and adds them to every title of a DVD project that has no
 * chapters yet. It stops at the first project call that fails and returns that status.
 */
#include "converter/chapters.h"

#include <cmath>

#include "platform/com/comptr.h"

namespace morvane::converter {

std::vector<double> ChapterTimes(double duration, double everyMinutes) {
    std::vector<double> times{0.0};
    const double step = everyMinutes * 60.0;
    // A step of zero, a negative or NaN step, or a non-finite duration leaves just the chapter at
    // 0.
    if (!(step > 0.0) || !std::isfinite(duration))
        return times;
    // n runs from 1 to 98, so with the 0 mark there are at most 99 times. For 1500 s and 10
    // minutes: 600 and 1200 fit (1200 ≤ 1495), 1800 breaks, giving {0, 600, 1200}.
    for (int n = 1; n < kMaxChapters; ++n) {
        const double time = step * n;
        if (time > duration - kChapterEndMargin)
            break;
        times.push_back(time);
    }
    return times;
}

HRESULT AddChaptersEvery(IDVDCreater* project, double everyMinutes) {
    int32_t count = 0;
    HRESULT hr = project->get_MovieCount(&count);
    if (FAILED(hr))
        return hr;
    for (int32_t i = 0; i < count; ++i) {
        morvane::com::ComPtr<IMovieParams> title;
        hr = project->MovieGetAt(i, title.Put());
        if (FAILED(hr))
            return hr;
        int32_t existing = 0;
        hr = title->get_ChaptersCount(&existing);
        if (FAILED(hr))
            return hr;
        // Chapters already set on a title are left as they are.
        if (existing > 0)
            continue;
        double duration = 0.0;
        hr = title->get_Duration(&duration);
        if (FAILED(hr))
            return hr;
        for (double time : ChapterTimes(duration, everyMinutes)) {
            hr = title->ChapterAdd(time);
            if (FAILED(hr))
                return hr;
        }
    }
    return S_OK;
}

} // namespace morvane::converter
