// The command line of ambrel-cli.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane::converter::cli {

// --chapters-every takes whole minutes in this range.
inline constexpr int kMinChapterMinutes = 1;
inline constexpr int kMaxChapterMinutes = 99;

struct Options {
    enum class Command { Help, Version, Create, Presets, Estimate };
    Command command = Command::Help;
    std::optional<std::string> output; // --output DIR
    std::optional<std::string> preset; // --preset INDEX|NAME
    std::optional<int> chaptersEvery;  // --chapters-every MINUTES (1-99)
    bool yes = false;                  // --yes
    bool verbose = false;              // --verbose: every progress step with its time
    int launchChoice = 2;              // --then: burn 0, burn-now 1, nothing 2
    int jobs = 0;                      // --jobs: 1 or 2; 0 decides by itself
    std::vector<std::string> videos;
};

// Parses argv (without the program name). On a usage error returns nullopt
// and sets `error`.
[[nodiscard]] std::optional<Options> ParseOptions(const std::vector<std::string>& args,
                                                  std::string* error);

// The usage text.
std::string UsageText();

} // namespace morvane::converter::cli
