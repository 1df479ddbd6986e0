// morvane-reg: reads and writes the registry store from the command line, as
// an administrator or an installation step would.
//
//   morvane-reg get KEY NAME                 print a value
//   morvane-reg set KEY NAME TYPE DATA...    write a value (TYPE dword, sz, multi_sz, binary)
//   morvane-reg delete KEY [NAME]            delete a value, or the key with all below it
//   morvane-reg export [KEY]                 print keys and values readably
//
// KEY is written like HKCU\SOFTWARE\Morvane\Ambrel; HKEY_CURRENT_USER and the
// other long root names, and '/' as separator, are accepted too. An empty
// NAME ("") is the key's default value. Exit codes: 0 done, 1 not found or
// failed, 2 wrong usage.
#include <iostream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/tools/reg_format.h"

#ifdef MORVANE_HAVE_VERSION
#include "platform/version/version.h"
MORVANE_FILE_VERSION(MORVANE_PROJECT_FILE_VERSION);
#endif

namespace reg = morvane::registry;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

void printHelp(std::ostream& out) {
    out << "usage: morvane-reg get KEY NAME\n"
           "       morvane-reg set KEY NAME TYPE DATA...   (TYPE: dword, sz, multi_sz, "
           "binary)\n"
           "       morvane-reg delete KEY [NAME]\n"
           "       morvane-reg export [KEY]\n"
           "KEY like HKCU\\SOFTWARE\\Morvane\\Ambrel (HKCU, HKLM, HKCR or the long root "
           "names; '\\' or '/')\n"
           "NAME \"\" is the key's default value; multi_sz takes one argument per string;\n"
           "binary takes hex digits (\"01 ff\" or \"01ff\").\n";
}

int usage(const std::string& problem = {}) {
    if (problem.empty())
        printHelp(std::cerr);
    else
        std::cerr << "morvane-reg: " << problem << " (see morvane-reg --help)\n";
    return kUsage;
}

std::string keyText(reg::Root root, const std::string& path) {
    return path.empty() ? reg::rootName(root) : std::string(reg::rootName(root)) + "\\" + path;
}

std::string valueText(const std::string& name) {
    return name.empty() ? "(default)" : "\"" + name + "\"";
}

int get(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return usage("get takes KEY and NAME");
    auto [root, path] = reg::parseKeyName(args[0]);
    auto key = reg::Key::open(root, path);
    if (!key) {
        std::cerr << "morvane-reg: key " << keyText(root, path) << " does not exist\n";
        return kFailed;
    }
    auto value = key->value(args[1]);
    if (!value) {
        std::cerr << "morvane-reg: value " << valueText(args[1]) << " does not exist in "
                  << keyText(root, key->path()) << "\n";
        return kFailed;
    }
    std::cout << reg::tool::plainText(*value) << "\n";
    return kOk;
}

int set(const std::vector<std::string>& args) {
    if (args.size() < 3)
        return usage("set takes KEY, NAME, TYPE and DATA");
    auto type = reg::tool::parseTypeName(args[2]);
    if (!type)
        return usage("unknown type \"" + args[2] + "\"");
    std::string error;
    auto value = reg::tool::parseValue(*type, {args.begin() + 3, args.end()}, error);
    if (!value)
        return usage(error);
    auto [root, path] = reg::parseKeyName(args[0]);
    auto key = reg::Key::open(root, path, reg::Key::Access::ReadWrite, true);
    if (!key) {
        std::cerr << "morvane-reg: cannot write " << keyText(root, path) << ": access denied ("
                  << reg::hiveFolder(root) << ")\n";
        return kFailed;
    }
    key->setValue(args[1], *value);
    return kOk;
}

int remove(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2)
        return usage("delete takes KEY and an optional NAME");
    auto [root, path] = reg::parseKeyName(args[0]);
    if (args.size() == 1) {
        if (path.empty())
            return usage("refusing to delete the whole of " + std::string(reg::rootName(root)));
        if (!reg::deleteKeyTree(root, path)) {
            std::cerr << "morvane-reg: key " << keyText(root, path) << " does not exist\n";
            return kFailed;
        }
        return kOk;
    }
    auto key = reg::Key::open(root, path, reg::Key::Access::ReadWrite);
    if (!key) {
        if (reg::Key::open(root, path))
            std::cerr << "morvane-reg: cannot write " << keyText(root, path) << ": access denied\n";
        else
            std::cerr << "morvane-reg: key " << keyText(root, path) << " does not exist\n";
        return kFailed;
    }
    if (!key->deleteValue(args[1])) {
        std::cerr << "morvane-reg: value " << valueText(args[1]) << " does not exist in "
                  << keyText(root, key->path()) << "\n";
        return kFailed;
    }
    return kOk;
}

int exportKeys(const std::vector<std::string>& args) {
    if (args.size() > 1)
        return usage("export takes at most one KEY");
    if (args.empty()) {
        for (reg::Root root : {reg::Root::LocalMachine, reg::Root::CurrentUser})
            if (auto key = reg::Key::open(root, ""))
                reg::tool::exportTree(*key, std::cout);
        return kOk;
    }
    auto [root, path] = reg::parseKeyName(args[0]);
    auto key = reg::Key::open(root, path);
    if (!key) {
        std::cerr << "morvane-reg: key " << keyText(root, path) << " does not exist\n";
        return kFailed;
    }
    reg::tool::exportTree(*key, std::cout);
    return kOk;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    std::string command = args.front();
    args.erase(args.begin());
    try {
        if (command == "get" || command == "query")
            return get(args);
        if (command == "set" || command == "add")
            return set(args);
        if (command == "delete")
            return remove(args);
        if (command == "export")
            return exportKeys(args);
        if (command == "-h" || command == "--help" || command == "help") {
            printHelp(std::cout);
            return kOk;
        }
        return usage("unknown command \"" + command + "\"");
    } catch (const reg::Error& e) {
        std::cerr << "morvane-reg: " << e.what() << "\n";
        return e.code() == reg::ErrorCode::BadPath ? kUsage : kFailed;
    } catch (const std::exception& e) {
        std::cerr << "morvane-reg: " << e.what() << "\n";
        return kFailed;
    }
}
