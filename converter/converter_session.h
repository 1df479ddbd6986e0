// What the converter holds for its user: the DVD project (every title-list
// edit is replayed on it at once), the video converter used to test files,
// the title list and the presets. Both components are created on first use
// and kept for the session's lifetime.
//
// Component failures that leave nothing to go on with (a component that
// cannot be created) throw ComponentError.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "authoring/interfaces.h"
#include "converter/converter_user.h"
#include "converter/preset_list.h"
#include "converter/title_list.h"
#include "platform/com/comptr.h"
#include "platform/videoconverter/ivideoconverter.h"

namespace morvane::converter {

class ComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that was not added, and why: the key of the message already shown
// ("IDS_7", "IDS_8"), or an empty key when the project refused it without a
// message of its own (then `status` is the project's answer).
struct RefusedFile {
    std::string path;
    std::string key;
    HRESULT status = S_OK;
};

struct AddFilesResult {
    int added = 0;
    std::vector<RefusedFile> refused;
};

// The size estimate as the main window shows it.
struct SizeEstimate {
    int64_t kb = 0;
    int barWidth = 0;
    std::string text;
};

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

    // Whether the file can be a title: not a DVD-Video part, opened by the
    // converter, with a duration. Shows the reason otherwise.
    [[nodiscard]] bool CheckInputFile(const std::string& path, ConverterUser& user,
                                      std::string* key = nullptr);

    // Adds the files in order as titles (rows and project movies), pushing
    // the preset again after every row. Refused files are skipped; when any
    // was refused the user is asked once whether to open the link to another
    // converter program.
    AddFilesResult AddFiles(const std::vector<std::string>& paths, ConverterUser& user);

    // Pushes the selected preset's formats into the project; false (nothing
    // sent) when no preset is selected.
    bool ApplyPreset();

    // The project's estimate with the bar width and text.
    SizeEstimate Estimate(char decimalSeparator = '.');

    // Title-list edits that also refresh the preset (as the window does).
    void Remove();
    void RemoveAll();

private:
    void MovieRemoveAt(int32_t index) override;
    void MovieMove(int32_t curIndex, int32_t newIndex) override;

    morvane::com::ComPtr<IDVDCreater> project_;
    morvane::com::ComPtr<IVideoConverter> videoConverter_;
    TitleList titles_{this};
    PresetList presets_;
};

} // namespace morvane::converter
