// The registry keys an application of ours opens: its own key in the user's
// hive and in the installation's, the maker's key (program paths, the
// translation editor) and the link list; and the values both applications
// read there. Windows read and write these values through here and the
// applications' settings classes, never by their names.
#pragma once

#include <string>

#include "platform/errors/result.h"
#include "shell/open_document.h"
#include "shell/regedit.h"

namespace morvane::shell {

inline constexpr const char* kMakerKey = "SOFTWARE\\Morvane";

struct ApplicationStores {
    // APPLICATIONKEY like "SOFTWARE\Morvane\Ambrel".
    explicit ApplicationStores(const std::string& applicationKey);

    TRegedit user;        // the application's key for this user
    TRegedit application; // the application's key of the installation
    TRegedit maker;       // the maker's key of the installation
    TRegedit links;       // the link list of the installation

    // "GuideLink" of the installation's key; the maker's home page when
    // missing. Throws ERegistryException when the store fails.
    std::string GuideLink() const;
    // "FreeOffersLink" and "HowToTranslateLink" of the link list; the
    // maker's home page when missing. Throw as GuideLink.
    std::string FreeOffersLink() const;
    std::string HowToTranslateLink() const;
    // "PathToEditor" of the maker's key: the translation editor, or empty.
    std::string PathToEditor() const;

    // "FirstRun" of the user's key: true until the first start is over, and
    // whenever the value cannot be read.
    bool FirstRun() const;
    errors::Status MarkFirstRunDone() const;
};

} // namespace morvane::shell
