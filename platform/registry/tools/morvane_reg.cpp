// morvane-reg: reads and writes the registry store from the command line, as
// an administrator or an installation step would.
//
//   morvane-reg get KEY NAME                 print a value
//   morvane-reg set KEY NAME TYPE DATA...    write a value (TYPE dword, sz, multi_sz, binary)
//   morvane-reg delete KEY [NAME]            delete a value, or the key with all below it
//   morvane-reg export [KEY]                 print keys and values readably
//   morvane-reg --version                    print the version
//
// KEY is written like HKCU\SOFTWARE\Morvane\Ambrel; HKEY_CURRENT_USER and the
// other long root names, and '/' as separator, are accepted too. An empty
// NAME ("") is the key's default value. Exit codes: 0 done, 1 not found or
// failed, 2 wrong usage. A settings file found damaged on the way is kept
// aside by the store; what it says about that is printed on standard error.
#include <iostream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tools/reg_format.h"

#ifdef MORVANE_HAVE_VERSION
#include "platform/version/version.h"
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);
#else
#define MORVANE_PROJECT_FILE_VERSION "0.0.0.0"
#endif

namespace reg = morvane::registry;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void PrintHelp(std::ostream& out) {
    out << "usage: morvane-reg get KEY NAME\n"
           "       morvane-reg set KEY NAME TYPE DATA...   (TYPE: dword, sz, multi_sz, "
           "binary)\n"
           "       morvane-reg delete KEY [NAME]\n"
           "       morvane-reg export [KEY]\n"
           "       morvane-reg --version\n"
           "KEY like HKCU\\SOFTWARE\\Morvane\\Ambrel (HKCU, HKLM, HKCR or the long root "
           "names; '\\' or '/')\n"
           "NAME \"\" is the key's default value; multi_sz takes one argument per string;\n"
           "binary takes hex digits (\"01 ff\" or \"01ff\").\n";
}

int Usage(const std::string& problem = {}) {
    if (problem.empty())
        PrintHelp(std::cerr);
    else
        std::cerr << "morvane-reg: " << problem << " (see morvane-reg --help)\n";
    return kUsage;
}

std::string KeyText(reg::Root root, const std::string& path) {
    return path.empty() ? reg::RootName(root) : std::string(reg::RootName(root)) + "\\" + path;
}

std::string ValueText(const std::string& name) {
    return name.empty() ? "(default)" : "\"" + name + "\"";
}

int Get(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage("get takes KEY and NAME");
    auto [root, path] = reg::ParseKeyName(args[0]);
    auto key = reg::Key::Open(root, path);
    if (!key) {
        std::cerr << "morvane-reg: key " << KeyText(root, path) << " does not exist\n";
        return kFailed;
    }
    auto value = key->GetValue(args[1]);
    if (!value) {
        std::cerr << "morvane-reg: value " << ValueText(args[1]) << " does not exist in "
                  << KeyText(root, key->Path()) << "\n";
        return kFailed;
    }
    std::cout << reg::tool::PlainText(*value) << "\n";
    return kOk;
}

int Set(const std::vector<std::string>& args) {
    if (args.size() < 3)
        return Usage("set takes KEY, NAME, TYPE and DATA");
    auto type = reg::tool::ParseTypeName(args[2]);
    if (!type)
        return Usage("unknown type \"" + args[2] + "\"");
    auto value = reg::tool::ParseValue(*type, {args.begin() + 3, args.end()});
    if (!value)
        return Usage(value.Message());
    auto [root, path] = reg::ParseKeyName(args[0]);
    auto key = reg::Key::Open(root, path, reg::Key::Access::ReadWrite, true);
    if (!key) {
        std::cerr << "morvane-reg: cannot write " << KeyText(root, path) << ": access denied ("
                  << reg::HiveFolder(root) << ")\n";
        return kFailed;
    }
    key->SetValue(args[1], *value);
    return kOk;
}

int Remove(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return Usage("delete takes KEY and an optional NAME");
    auto [root, path] = reg::ParseKeyName(args[0]);
    if (args.size() == 1) {
        if (path.empty())
            return Usage("refusing to delete the whole of " + std::string(reg::RootName(root)));
        if (!reg::DeleteKeyTree(root, path)) {
            std::cerr << "morvane-reg: key " << KeyText(root, path) << " does not exist\n";
            return kFailed;
        }
        return kOk;
    }
    auto key = reg::Key::Open(root, path, reg::Key::Access::ReadWrite);
    if (!key) {
        if (reg::Key::Open(root, path))
            std::cerr << "morvane-reg: cannot write " << KeyText(root, path) << ": access denied\n";
        else
            std::cerr << "morvane-reg: key " << KeyText(root, path) << " does not exist\n";
        return kFailed;
    }
    if (!key->DeleteValue(args[1])) {
        std::cerr << "morvane-reg: value " << ValueText(args[1]) << " does not exist in "
                  << KeyText(root, key->Path()) << "\n";
        return kFailed;
    }
    return kOk;
}

int ExportKeys(const std::vector<std::string>& args) {
    if (args.size() > 1)
        return Usage("export takes at most one KEY");
    if (args.empty()) {
        for (reg::Root root : {reg::Root::LocalMachine, reg::Root::CurrentUser})
            if (auto key = reg::Key::Open(root, ""))
                reg::tool::ExportTree(*key, std::cout);
        return kOk;
    }
    auto [root, path] = reg::ParseKeyName(args[0]);
    auto key = reg::Key::Open(root, path);
    if (!key) {
        std::cerr << "morvane-reg: key " << KeyText(root, path) << " does not exist\n";
        return kFailed;
    }
    reg::tool::ExportTree(*key, std::cout);
    return kOk;
}

int RunCommand(std::vector<std::string> args) {
    if (args.empty())
        return Usage();
    std::string command = args.front();
    args.erase(args.begin());
    try {
        if (command == "get" || command == "query")
            return Get(args);
        if (command == "set" || command == "add")
            return Set(args);
        if (command == "delete")
            return Remove(args);
        if (command == "export")
            return ExportKeys(args);
        if (command == "-h" || command == "--help" || command == "help") {
            PrintHelp(std::cout);
            return kOk;
        }
        if (command == "--version" && args.empty()) {
            std::cout << "morvane-reg " << MORVANE_PROJECT_FILE_VERSION << "\n";
            return kOk;
        }
        return Usage("unknown command \"" + command + "\"");
    } catch (const reg::Error& e) {
        std::cerr << "morvane-reg: " << e.what() << "\n";
        return e.Code() == reg::ErrorCode::BadPath ? kUsage : kFailed;
    } catch (const std::exception& e) {
        std::cerr << "morvane-reg: " << e.what() << "\n";
        return kFailed;
    }
}

} // namespace

int main(int argc, char** argv) {
    int code = RunCommand(std::vector<std::string>(argv + 1, argv + argc));
    for (const auto& notice : reg::TakeHiveNotices())
        std::cerr << "morvane-reg: " << notice << "\n";
    return code;
}
