/*
 * Builds the burner's command line in two forms: one quoted text, and a list of separate
 * arguments. It finds the burner program through a machine-wide registry value or the converter's
 * own folder, and takes the command-line burner beside it when no window can be shown. It starts
 * the program without a shell. FindBurnerProgram builds on FindBurnerWithDisplay, and StartBurner
 * takes that program together with BurnerArguments' list.
 */
#include "converter/burner_launch.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

#include "shell/regedit.h"

namespace morvane::converter {

namespace fs = std::filesystem;

std::string BurnerParameters(const std::string& outputFolder, int32_t launchChoice) {
    std::string text = "\"" + outputFolder + "\"" + " \"fromapp\" ";
    if (launchChoice == kLaunchAutoStart)
        text += " \"autostart\" ";
    return text;
}

std::vector<std::string> BurnerArguments(const std::string& outputFolder, int32_t launchChoice) {
    std::vector<std::string> arguments{outputFolder, "fromapp"};
    if (launchChoice == kLaunchAutoStart)
        arguments.emplace_back("autostart");
    return arguments;
}

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value;
}

std::string FindBurnerWithDisplay(const std::string& programFolder) {
    std::string program;
    try {
        morvane::shell::TRegedit appPaths(kAppPathsKey,
                                          morvane::shell::TRegedit::Root::LocalMachine);
        program = appPaths.ReadString(kBurnerValue, "");
    } catch (const std::exception&) {
        program.clear(); // unreadable: as if not set
    }
    std::error_code ec;
    // With an error_code, a failed check returns false instead of throwing.
    if (!program.empty() && fs::is_regular_file(program, ec))
        return program;
    if (programFolder.empty())
        return {};
    // The windowed burner is preferred over the command-line one found in the same folder.
    for (const char* name : {"torvesk", "torvesk-cli"}) {
        const fs::path candidate = fs::path(programFolder) / name;
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return {};
}

} // namespace

bool DisplayAvailable() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

std::string FindBurnerProgram(const std::string& programFolder, bool display) {
    std::string program = FindBurnerWithDisplay(programFolder);
    if (display || program.empty())
        return program;
    const fs::path found(program);
    // Already the command-line burner, so nothing to swap.
    if (found.filename() == "torvesk-cli")
        return program;
    // The command-line burner of the same installation: the one beside it.
    std::error_code ec;
    // The search looks beside the program found, not in programFolder: a registry path
    // /opt/x/torvesk gives /opt/x/torvesk-cli.
    const fs::path cli = found.parent_path() / "torvesk-cli";
    return fs::is_regular_file(cli, ec) ? cli.string() : program;
}

morvane::errors::Result<morvane::process::Child>
StartBurner(const std::string& program, const std::vector<std::string>& arguments) {
    morvane::process::SpawnOptions options;
    // argv[0] is the program path itself, followed by the arguments unchanged.
    options.argv.push_back(program);
    options.argv.insert(options.argv.end(), arguments.begin(), arguments.end());
    return morvane::process::Spawn(options);
}

} // namespace morvane::converter
