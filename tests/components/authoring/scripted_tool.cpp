// Stands in for an external tool: performs the actions given on its command
// line in order.
//   -o TEXT   write TEXT to standard output ("\n", "\r" and "\\" escapes)
//   -e TEXT   write TEXT to standard error
//   -n COUNT  write COUNT bytes of 'x' to standard output
//   -v NAME   write the value of environment variable NAME and a line feed
//   -s MS     sleep MS milliseconds
//   -x CODE   exit with CODE
//   -k        end by SIGSEGV
//   -a        write the program's own command line arguments, blank-separated
// When SCRIPTED_TOOL_ACTIONS is set, the actions are taken from it instead
// ('|' between the words), so the program can stand in for a tool that is
// started with arguments of its own.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::string Unescape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\' && p[1]) {
            ++p;
            out += *p == 'n' ? '\n' : *p == 'r' ? '\r' : *p;
        } else {
            out += *p;
        }
    }
    return out;
}

void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::vector<std::string> Actions(int argc, char** argv) {
    std::vector<std::string> out;
    if (const char* fromEnv = std::getenv("SCRIPTED_TOOL_ACTIONS")) {
        std::string all = fromEnv;
        size_t start = 0;
        for (;;) {
            size_t bar = all.find('|', start);
            out.push_back(all.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return out;
    }
    for (int i = 1; i < argc; ++i)
        out.emplace_back(argv[i]);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = Actions(argc, argv);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& op = args[i];
        const char* arg = i + 1 < args.size() ? args[i + 1].c_str() : "";
        if (op == "-o") {
            WriteAll(1, Unescape(arg));
            ++i;
        } else if (op == "-e") {
            WriteAll(2, Unescape(arg));
            ++i;
        } else if (op == "-n") {
            WriteAll(1, std::string(static_cast<size_t>(std::atoi(arg)), 'x'));
            ++i;
        } else if (op == "-v") {
            const char* value = std::getenv(arg);
            WriteAll(1, std::string(value ? value : "(unset)") + "\n");
            ++i;
        } else if (op == "-s") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg)));
            ++i;
        } else if (op == "-x") {
            return std::atoi(arg);
        } else if (op == "-a") {
            std::string line;
            for (int k = 1; k < argc; ++k)
                line += std::string(k > 1 ? " " : "") + argv[k];
            WriteAll(1, line + "\n");
        } else if (op == "-k") {
            std::signal(SIGSEGV, SIG_DFL);
            std::raise(SIGSEGV);
        }
    }
    return 0;
}
