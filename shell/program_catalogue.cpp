/*
 * Reads the program catalogue into entries, checking each Program element's attributes and
 * recording every rejection as a "FILE:LINE: why" message, so one bad entry does not fail the
 * whole load. Only an unreadable file or a wrong root makes loading fail; a nameless entry is
 * dropped, while a bad program file or installer only clears those fields. InstalledProgramPath
 * prefers the AppPaths registry value and falls back to the program file in a given folder.
 */
#include "shell/program_catalogue.h"

#include <unistd.h>

#include <sys/stat.h>

#include "shell/folders.h"
#include "shell/regedit.h"
#include "shell/xml_document.h"

namespace morvane::shell {

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    // S_ISREG refuses a folder even though it may pass the X_OK check, and stat follows symbolic
    // links to their target.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

bool IsSha256(const std::string& text) {
    if (text.size() != 64)
        return false;
    for (char c : text) {
        // Either case of hex digit is accepted; the text is stored as written, not lower-cased.
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

// A plain file name: no folder part, nothing that climbs out of the folder.
bool IsPlainFileName(const std::string& name) {
    // "." and ".." are refused because, joined to a folder, they would name that folder or its
    // parent.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

std::string CatalogueFilePath() {
    return DataFolder() + kCatalogueFileName;
}

std::optional<ProgramCatalogue> LoadProgramCatalogue(const std::string& path, std::string* error) {
    XmlError xmlError;
    std::optional<XmlDocument> document = XmlDocument::Load(path, &xmlError);
    if (!document) {
        if (error)
            *error = xmlError.Describe();
        return std::nullopt;
    }
    xmlNodePtr root = document->Root();
    if (!root || xmlStrcmp(root->name, BAD_CAST "Programs") != 0) {
        if (error)
            *error = path + ": not a program catalogue (the root element is not <Programs>)";
        return std::nullopt;
    }
    ProgramCatalogue catalogue;
    for (xmlNodePtr node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "Program") != 0)
            continue;
        const std::string where = path + ":" + std::to_string(xml::Line(node)) + ": ";
        CatalogueEntry entry;
        entry.name = xml::Attribute(node, "Name").value_or("");
        if (entry.name.empty()) {
            catalogue.problems.push_back(where + "a program without a name is left out");
            continue;
        }
        // Caption and AppPath fall back to the name when the attribute is missing.
        entry.caption = xml::Attribute(node, "Caption").value_or(entry.name);
        entry.appPathName = xml::Attribute(node, "AppPath").value_or(entry.name);
        entry.programFile = xml::Attribute(node, "File").value_or("");
        if (!entry.programFile.empty() && !IsPlainFileName(entry.programFile)) {
            catalogue.problems.push_back(where + "the program file must be a plain file name");
            // Only the program file is cleared; the entry is kept, so it can still be found
            // through AppPaths.
            entry.programFile.clear();
        }
        const std::string installer = xml::Attribute(node, "Installer").value_or("");
        const std::string sha256 = xml::Attribute(node, "SHA256").value_or("");
        std::string file = xml::Attribute(node, "InstallerFile").value_or("");
        if (file.empty()) {
            // The last part of the address's path, without query or fragment.
            const std::string path = installer.substr(0, installer.find_first_of("?#"));
            if (path.find('/') != std::string::npos)
                file = path.substr(path.rfind('/') + 1);
        }
        // An installer is taken only when all three checks pass, and only the first failing check
        // is reported; otherwise the entry keeps no installer field at all.
        if (!installer.empty()) {
            // The download step runs an installer only when its SHA-256 is
            // this one, so the address may also be plain http.
            if (installer.rfind("https://", 0) != 0 && installer.rfind("http://", 0) != 0)
                catalogue.problems.push_back(where + "the installer address must be http or https");
            else if (!IsSha256(sha256))
                catalogue.problems.push_back(where +
                                             "the installer needs its SHA-256 (64 hex digits)");
            else if (!IsPlainFileName(file))
                catalogue.problems.push_back(where + "the installer needs a plain file name");
            else
                entry.installerUrl = installer, entry.installerSha256 = sha256,
                entry.installerFile = file;
        }
        catalogue.entries.push_back(std::move(entry));
    }
    return catalogue;
}

std::string InstalledProgramPath(const CatalogueEntry& entry, const std::string& besideFolder) {
    const TRegedit appPaths(kAppPathsKey, TRegedit::Root::LocalMachine);
    std::string registered;
    try {
        // The empty default makes a missing value fall through to the lookup beside the folder.
        registered = appPaths.ReadString(entry.appPathName, {});
    } catch (const ERegistryException&) {
        registered.clear(); // a value of another type names no program
    }
    if (IsExecutableFile(registered))
        return registered;
    if (!entry.programFile.empty() && !besideFolder.empty()) {
        std::string beside = besideFolder;
        // besideFolder is not empty here, so back() is valid; a slash is added only when it is
        // missing.
        if (beside.back() != '/')
            beside += '/';
        beside += entry.programFile;
        if (IsExecutableFile(beside))
            return beside;
    }
    return {};
}

} // namespace morvane::shell
