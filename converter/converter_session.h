// What the converter holds for its user: the DVD project (every title-list
// edit is replayed on it at once), the video converter used to test files,
// the title list and the presets. Both components are created on first use
// and kept for the session's lifetime.
//
// Component failures that leave nothing to go on with (a component that
// cannot be created) throw ComponentError.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "components/authoring/interfaces.h"
#include "converter/converter_user.h"
#include "converter/disc_fit.h"
#include "converter/input_checks.h"
#include "converter/preset_list.h"
#include "converter/title_list.h"
#include "platform/com/comptr.h"
#include "components/videoconverter/ivideoconverter.h"
#include "shell/texts.h"

namespace morvane::converter {

class ComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that was not added, and why: the text of the message already
// shown, or none when the project refused it without a message of its own
// (then `status` is the project's answer and `cause` its description).
struct RefusedFile {
    std::string path;
    std::optional<shell::TextId> reason;
    HRESULT status = S_OK;
    std::string cause;
};

struct AddFilesResult {
    int added = 0;
    std::vector<RefusedFile> refused;
};

// The size estimate as the main window shows it: the filled width in the
// design's pixels and as a fraction of the whole bar (0..1).
struct SizeEstimate {
    int64_t kb = 0;
    int barWidth = 0;
    double fraction = 0.0;
    std::string text;
};

// A DVD holds at most this many titles (in one title set, as the project
// authors them).
inline constexpr int kMaxTitles = 99;

class ConverterSession : private TitleListProject {
public:
    ConverterSession();
    ~ConverterSession();
    ConverterSession(const ConverterSession&) = delete;
    ConverterSession& operator=(const ConverterSession&) = delete;

    IDVDCreater* Project();
    IVideoConverter* VideoConverter();

    TitleList& Titles() { return titles_; }
    const TitleList& Titles() const { return titles_; }
    PresetList& Presets() { return presets_; }
    const PresetList& Presets() const { return presets_; }

    // Whether the file can be a title: an existing file (not a folder), not
    // a DVD-Video part, opened by the converter, with a duration. Shows the
    // reason otherwise and gives its text in `reason`.
    [[nodiscard]] bool CheckInputFile(const std::string& path, ConverterUser& user,
                                      std::optional<shell::TextId>* reason = nullptr);

    // Adds the files in order as titles (rows and project movies), pushing
    // the preset again after every row. The files after the one being added
    // are examined meanwhile on threads of their own (see input_checks.h and
    // SetJobs); rows, titles and messages keep the given order. Refused files are skipped: files
    // CheckInputFile refuses, files beyond the 99th title (with a message
    // naming the limit) and files the project refuses. When any was refused
    // the user is asked once whether to open the link to another converter
    // program.
    AddFilesResult AddFiles(const std::vector<std::string>& paths, ConverterUser& user);

    // How many cores the session's work may use: 0 (the default) decides by
    // itself, 1 examines added files and converts titles one at a time, 2
    // two at once. Pushed to the project at once.
    void SetJobs(int jobs);
    int Jobs() const { return jobs_; }

    // Pushes the selected preset's formats into the project; false (nothing
    // sent) when no preset is selected. A preset that fills a disc sends the
    // video bitrate fitted to the titles as they are now, held constant; the
    // preset's picture shape goes with it.
    bool ApplyPreset();

    // How the selected preset fills its disc with the titles as they are
    // now; nothing when no preset is selected or it does not fill a disc.
    std::optional<FittedDisc> Fit();

    // The most the folder takes, with the bar width and text: the project's
    // estimate of the titles' streams with what the folder holds beside
    // them; for a preset that fills a disc, the fitted folder.
    SizeEstimate Estimate(char decimalSeparator = '.');

    // Title-list edits that also refresh the preset (as the window does).
    void Remove();
    void RemoveAll();

private:
    std::optional<FittedDisc> FitFor(const TPreset& preset);
    // Shows why a file was refused.
    void ShowRefusal(const std::string& path, const InputVerdict& verdict, ConverterUser& user);
    void MovieRemoveAt(int32_t index) override;
    void MovieMove(int32_t curIndex, int32_t newIndex) override;

    morvane::com::ComPtr<IDVDCreater> project_;
    morvane::com::ComPtr<IVideoConverter> videoConverter_;
    TitleList titles_{this};
    PresetList presets_;
    int jobs_ = 0;
};

} // namespace morvane::converter
