// The maker's catalogue of programs for the toolbar's "Freeware" menu: our
// own programs, read from "Programs.xml" in the installation's data folder.
// Each entry names the program, its menu caption, the value under the local
// machine's SOFTWARE\Morvane\AppPaths that holds its installed path, its
// program file name (for a copy beside the running program), and optionally
// its installer for the download step: the address (http or https), the
// SHA-256 the downloaded file must have before it is run, and the plain file
// name it is saved under (shell/net's CatalogueEntry takes these as they are).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane::shell {

inline constexpr const char* kAppPathsKey = "SOFTWARE\\Morvane\\AppPaths";
inline constexpr const char* kCatalogueFileName = "Programs.xml";

struct CatalogueEntry {
    std::string name;            // "Torvesk"
    std::string caption;         // the menu text
    std::string appPathName;     // value name under AppPaths
    std::string programFile;     // file name beside the running program
    std::string installerUrl;    // http or https address, or empty
    std::string installerSha256; // 64 hex digits when there is an installer
    std::string installerFile;   // a plain file name when there is an installer
};

struct ProgramCatalogue {
    std::vector<CatalogueEntry> entries;
    // Entries or attributes left out, as "FILE:LINE: why".
    std::vector<std::string> problems;
};

// DataFolder() + "Programs.xml".
std::string CatalogueFilePath();

// Reads the catalogue. nullopt (and ERROR) when the file cannot be read or
// is not a catalogue; entries without a name are skipped, and an installer
// whose address is not http or https, whose checksum is not 64 hex digits or
// whose file name is not a plain one is left out of its entry (both reported
// in problems). The installer's file name defaults to the address's last part.
std::optional<ProgramCatalogue> LoadProgramCatalogue(const std::string& path, std::string* error);

// Where ENTRY's program is installed: the AppPaths value when it names an
// existing executable file, else the program file in BESIDEFOLDER when it
// is one; empty when the program is not installed.
std::string InstalledProgramPath(const CatalogueEntry& entry, const std::string& besideFolder);

} // namespace morvane::shell
