/*
 * Turns ambrel-cli's argument list into an Options value and holds its usage text. ParseOptions
 * reads the command word first and then walks the remaining arguments. Plain words become videos.
 * Each option is looked up in the kOptions table, and that row's setter checks the value and
 * stores it into the Options being built. Create-only rules are hidden from the other commands, so
 * there they fail as unknown options. The first error stops the walk and is reported through the
 * error pointer.
 */
#include "converter/cli/options.h"

namespace morvane::converter::cli {

namespace {

// Whole minutes from 1 to 99, written as plain digits: no sign, fraction,
// exponent or space.
std::optional<int> ParseChapterMinutes(const std::string& text) {
    // Allowing at most four digits keeps std::stoi far from overflow. Leading zeros pass, so "007"
    // gives 7, while "0100" gives 100 and is then refused by the range check.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int minutes = std::stoi(text);
    if (minutes < kMinChapterMinutes || minutes > kMaxChapterMinutes)
        return std::nullopt;
    return minutes;
}

// What an option does with its value (a flag gets none): empty when taken,
// else the usage error.
using Setter = std::string (*)(Options& options, const std::string& value);

// One row of the option table: the long and optional short spelling, whether the option consumes a
// value, whether only create knows it, and the setter that stores it.
struct OptionRule {
    const char* name;      // "--output"
    const char* shortName; // "-o", or nullptr
    bool takesValue;
    bool createOnly; // known to "create" only
    Setter set;
};

// Setters write straight into the Options being built, so an option given twice runs its setter
// twice and the last value wins.
constexpr OptionRule kOptions[] = {
    {"--output", "-o", true, true,
     [](Options& o, const std::string& v) -> std::string {
         // An empty value comes from "--output=" or from an empty next argument, and both are
         // refused.
         if (v.empty())
             return "--output needs a folder";
         o.output = v;
         return {};
     }},
    {"--preset", nullptr, true, false,
     [](Options& o, const std::string& v) -> std::string {
         o.preset = v;
         return {};
     }},
    {"--jobs", nullptr, true, false,
     [](Options& o, const std::string& v) -> std::string {
         // Only the exact strings "1" and "2" pass, so "01" or " 2" are usage errors. jobs stays
         // 0, meaning decide by itself, unless this option appears.
         if (v != "1" && v != "2")
             return "--jobs takes 1 or 2, not \"" + v + "\"";
         o.jobs = v == "1" ? 1 : 2;
         return {};
     }},
    {"--chapters-every", nullptr, true, true,
     [](Options& o, const std::string& v) -> std::string {
         // The result is stored before the check, so a refused value leaves chaptersEvery empty;
         // the parse fails anyway.
         o.chaptersEvery = ParseChapterMinutes(v);
         if (!o.chaptersEvery)
             return "--chapters-every takes whole minutes from 1 to 99, not \"" + v + "\"";
         return {};
     }},
    {"--then", nullptr, true, true,
     [](Options& o, const std::string& v) -> std::string {
         // The numbers follow the header's mapping of burn 0, burn-now 1 and nothing 2. That last
         // value is also the default when --then is absent.
         if (v == "burn")
             o.launchChoice = 0;
         else if (v == "burn-now")
             o.launchChoice = 1;
         else if (v == "nothing")
             o.launchChoice = 2;
         else
             return "--then takes nothing, burn or burn-now, not \"" + v + "\"";
         return {};
     }},
    {"--yes", "-y", false, true,
     [](Options& o, const std::string&) -> std::string {
         o.yes = true;
         return {};
     }},
    {"--verbose", nullptr, false, false,
     [](Options& o, const std::string&) -> std::string {
         o.verbose = true;
         return {};
     }},
};

// Matches either the long or the short spelling. With create false, create-only rules are skipped,
// so --output under estimate returns nullptr and becomes an unknown-option error.
const OptionRule* FindOption(const std::string& name, bool create) {
    for (const OptionRule& rule : kOptions) {
        const bool named = name == rule.name || (rule.shortName && name == rule.shortName);
        if (named && (create || !rule.createOnly))
            return &rule;
    }
    return nullptr;
}

} // namespace

std::string UsageText() {
    return "Usage:\n"
           "  ambrel-cli create [--output DIR] [--preset INDEX|NAME] [--chapters-every MINUTES]\n"
           "                    [--yes] [--then nothing|burn|burn-now] [--verbose] VIDEO...\n"
           "      Creates a DVD-Video folder (AUDIO_TS, VIDEO_TS) in DIR with one title per\n"
           "      video; two or more titles get a menu. Without --output the last output\n"
           "      folder is used, else ~/Morvane. The preset in use is printed before the\n"
           "      run starts; one chosen with --preset stays chosen for the next runs.\n"
           "      --chapters-every  chapters at 0, N, 2N ... minutes of every title (N whole\n"
           "                        minutes, 1-99), none in the last 5 seconds of a title\n"
           "      --yes             replace an existing VIDEO_TS folder and accept a DVD for\n"
           "                        dual-layer discs only without asking\n"
           "      --then            afterwards: nothing (default), burn (start the burner),\n"
           "                        burn-now (start the burner and begin recording)\n"
           "      --verbose         print every step of the progress with the seconds since\n"
           "                        the start of the run, and FFmpeg's own messages (else\n"
           "                        only in the diagnostic log)\n"
           "      --jobs 1|2        examine the videos and convert the titles one at a time\n"
           "                        (1) or two at once (2); by default two at once where\n"
           "                        one would leave a processor core idle\n"
           "  ambrel-cli presets\n"
           "      Lists the presets; '*' marks the one that would be used.\n"
           "  ambrel-cli estimate [--preset INDEX|NAME] [--jobs 1|2] [--verbose] VIDEO...\n"
           "      Prints the estimated size of the DVD (for a preset that fills a disc, the\n"
           "      video bitrate it is given).\n"
           "  ambrel-cli --version\n"
           "      Prints the program's version.\n"
           "Exit status: 0 success (every video became a title), 1 the run failed or the\n"
           "burner failed, 2 usage error, 3 no file could be added, 4 the DVD was made but\n"
           "some videos were skipped (for estimate: the estimate leaves them out), 129\n"
           "stopped because the terminal closed (SIGHUP; under nohup a closed terminal does\n"
           "not stop the run), 130 stopped with Ctrl+C (SIGINT), 143 stopped by SIGTERM.\n";
}

// The early returns work as follows: an empty list fails; "help", "--help" or "-h" as the command
// returns the default Help command; and version must stand alone.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    auto fail = [&](const std::string& message) -> std::optional<Options> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    Options options;
    if (args.empty())
        return fail("no command given");
    const std::string& command = args[0];
    if (command == "help" || command == "--help" || command == "-h")
        return options;
    if (command == "--version" || command == "version") {
        if (args.size() > 1)
            return fail(command + " takes nothing after it");
        options.command = Options::Command::Version;
        return options;
    }
    if (command == "create")
        options.command = Options::Command::Create;
    else if (command == "presets")
        options.command = Options::Command::Presets;
    else if (command == "estimate")
        options.command = Options::Command::Estimate;
    else
        return fail("unknown command \"" + command + "\"");

    const bool create = options.command == Options::Command::Create;
    // Set by "--": every later argument, even one starting with a dash, is taken as a video.
    bool onlyFiles = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Empty words and a lone "-" count as files, not options.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.videos.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // --name=value or --name value
        std::string name = arg;
        std::optional<std::string> value;
        // Only long options split at '='. "-o=dir" stays whole and is reported as unknown.
        // "--output=a=b" gives the value "a=b", because the split is at the first '='.
        if (size_t eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // Help anywhere among the options ends the parse at once with the Help command. Whatever
        // follows is ignored, and so is a lack of videos.
        if (name == "--help" || name == "-h") {
            options.command = Options::Command::Help;
            return options;
        }
        const OptionRule* rule = FindOption(name, create);
        if (!rule)
            return fail("unknown option \"" + name + "\" for " + command);
        if (!rule->takesValue && value)
            return fail(name + " takes no value");
        // The next argument is taken as the value whatever it looks like, so "--preset --verbose"
        // sets the preset to "--verbose".
        if (rule->takesValue && !value) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            value = args[++i];
        }
        // Flags get an empty string. This local shadows the error parameter, but the fail lambda
        // captured the parameter earlier and still writes through it.
        if (std::string error = rule->set(options, value.value_or("")); !error.empty())
            return fail(error);
    }
    // presets is the only command that takes no videos; create and estimate need at least one.
    if (options.command != Options::Command::Presets && options.videos.empty())
        return fail("no video files given");
    if (options.command == Options::Command::Presets && !options.videos.empty())
        return fail("presets takes no files");
    return options;
}

} // namespace morvane::converter::cli
