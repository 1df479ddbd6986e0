// Save: the build of the DVD-Video folder from the project. Prepares the
// output folders, transcodes every title (progress 0 to 70, shared by
// duration), has the menu set make its menu videos, writes and runs the
// authoring script (70 to 100), removes the intermediate files and reports
// 100.
#include <cmath>
#include <string>
#include <vector>

#include <unistd.h>

#include "authoring/create_dvd_structure.h"
#include "authoring/dvd_creater.h"
#include "authoring/output_folders.h"
#include "platform/com/module.h"

namespace morvane::authoring {
namespace {

// The folder of this component's library: dvdauthor and spumux are looked
// for there before PATH.
std::string ToolFolder() {
    // Looks up the file of the library that holds this function by the function's own address. A
    // path without a slash gives an empty folder.
    std::string path = morvane::com::ModulePath(reinterpret_cast<const void*>(&ToolFolder));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

// With no titles nothing is built and the call still succeeds. Any exception removes the
// intermediate files and turns into an HRESULT.
HRESULT CDVDCreater::Save(BSTR FolderName) {
    if (titles_.empty())
        return S_OK;
    try {
        std::string folder = morvane::com::BstrToUtf8(FolderName);
        (void)log_->Write("Save %s\r\n", folder.c_str());
        return SaveSteps(folder);
    } catch (...) {
        RemoveIntermediateFiles();
        return morvane::com::HresultFromException();
    }
}

// Runs the steps in this order: output folders, title transcoding, menu videos, then the authoring
// script run. The script needs the videos the earlier steps leave in the temporary folder. A
// failing step removes those files and returns S_FALSE.
HRESULT CDVDCreater::SaveSteps(const std::string& folder) {
    if (tempFolder_.Length() == 0) {
        (void)log_->Write("No temporary folder set\r\n");
        return S_FALSE;
    }
    // An empty name would put the folders at the root of the file system.
    if (folder.empty() || !CreateDvdFolders(folder)) {
        (void)log_->Write("CreateFolder FALSE. %s\r\n", folder.c_str());
        return S_FALSE;
    }
    bool cancelled = false;
    if (TranscodeTitles(cancelled) != S_OK) {
        RemoveIntermediateFiles();
        return S_FALSE;
    }
    // A cancelled build cleans up and reports S_OK, but without the final progress of 100.
    if (cancelled) {
        RemoveIntermediateFiles();
        return S_OK;
    }
    if (BuildMenus() != 0) {
        (void)log_->Write("Save Menu Error\r\n");
        RemoveIntermediateFiles();
        return S_FALSE;
    }
    if (CreateDvdStructure(folder) != 0) {
        (void)log_->Write("Create DVD Structure Error\r\n");
        RemoveIntermediateFiles();
        return S_FALSE;
    }
    RemoveIntermediateFiles();
    FireProgress(100);
    (void)log_->Write("Out Save = S_OK\r\n");
    return S_OK;
}

// Takes two passes over the titles. The first sums all durations, so each title's share of the 0
// to 70 progress range is known before any transcoding starts. Any failure to read a duration ends
// with S_FALSE.
HRESULT CDVDCreater::TranscodeTitles(bool& cancelled) {
    const std::string temp = tempFolder_.Utf8();
    const size_t count = titles_.size();
    auto logFailure = [&](size_t index, const std::string& what) {
        (void)log_->Write("Transcode Error %zu: %s\r\n", index, what.c_str());
        return S_FALSE;
    };

    double total = 0.0;
    for (size_t n = 0; n < count; ++n) {
        double duration = 0.0;
        HRESULT hr = titles_[n].params->get_Duration(&duration);
        if (FAILED(hr))
            return logFailure(n, "Duration failed: " + morvane::com::HresultText(hr));
        total += duration;
    }

    double before = 0.0;
    for (size_t n = 0; n < count; ++n) {
        double duration = 0.0;
        HRESULT hr = titles_[n].params->get_Duration(&duration);
        if (FAILED(hr))
            return logFailure(n, "Duration failed: " + morvane::com::HresultText(hr));
        ProgressSlice slice{MakeProgressFire(), 0.0, 0.0};
        if (total > 0.0) {
            double inverse = 1.0 / total;
            // Each title's slice is in proportion to its duration. For titles of 60 and 30 seconds
            // (total 90), the first gets start 0 and range 46.67, and the second gets start 46.67
            // and range 23.33.
            slice.start = inverse * before * 70;
            slice.range = inverse * duration * 70;
        } else {
            // Lengths unknown: every title gets an equal share.
            slice.start = 70.0 * static_cast<double>(n) / static_cast<double>(count);
            slice.range = 70.0 / static_cast<double>(count);
        }
        std::string error;
        // Each title is written under the movie name the authoring script later points to, and
        // later removed by RemoveIntermediateFiles.
        switch (titles_[n].internal->Transcode(MovieVideoPath(temp, n), slice, error)) {
        case TranscodeResult::Done:
            break;
        case TranscodeResult::Cancelled:
            // Cancelling is not an error: the flag tells SaveSteps to stop without failing.
            cancelled = true;
            return S_OK;
        case TranscodeResult::Failed:
            return logFailure(n, error);
        }
        // The accumulated duration places the next title's slice right after this one.
        before += duration;
    }
    return S_OK;
}

// Returns 1 when the menu set does not offer the internal interface. Otherwise it returns the menu
// set's own result.
int32_t CDVDCreater::BuildMenus() {
    morvane::com::ComPtr<IVobrixMenuSetInternal> menus;
    if (FAILED(menus_.QueryInterface(IID_IVobrixMenuSetInternal, menus)))
        return 1;
    return menus->BuildMenus(tempFolder_.Utf8(), FirstTitleIsPal(), ToolFolder());
}

int32_t CDVDCreater::CreateDvdStructure(const std::string& folder) {
    DvdStructureJob job;
    job.script.outputFolder = folder;
    job.script.tempFolder = tempFolder_.Utf8();
    job.script.firstPlayKind = firstPlayKind_;
    job.script.firstPlayOperand = firstPlayOperand_;
    morvane::com::ComPtr<IVobrixMenuSetInternal> menus;
    if (FAILED(menus_.QueryInterface(IID_IVobrixMenuSetInternal, menus)))
        return 1;
    // Pages are copied in order, so a page's position becomes its menu number in the script.
    // Buttons are copied in order within each page.
    for (const PageData& page : menus->Pages()) {
        std::vector<ScriptButton>& buttons = job.script.pages.emplace_back();
        for (const ButtonData& b : page.buttons)
            buttons.push_back({b.cmdType, b.cmdOp1, b.cmdOp2, b.audioTrack, b.spTrack});
    }
    for (const Title& title : titles_) {
        job.script.titles.push_back(title.internal->ScriptData());
        // The summed sizes of all titles set the scale for the progress of the dvdauthor run.
        job.totalSizeKB += title.internal->SizeKB();
    }
    job.toolFolder = ToolFolder();
    return morvane::authoring::CreateDvdStructure(job, *log_, MakeProgressFire());
}

// The results of unlink are ignored, so files that were never written cause no trouble. Menu
// videos are removed only when the menu set can report its page count.
void CDVDCreater::RemoveIntermediateFiles() {
    const std::string temp = tempFolder_.Utf8();
    if (temp.empty())
        return;
    for (size_t n = 0; n < titles_.size(); ++n)
        ::unlink(MovieVideoPath(temp, n).c_str());
    int32_t pages = 0;
    if (menus_ && SUCCEEDED(menus_->get_PagesCount(&pages))) {
        for (int32_t n = 0; n < pages; ++n)
            ::unlink(MenuVideoPath(temp, static_cast<size_t>(n)).c_str());
    }
}

} // namespace morvane::authoring
