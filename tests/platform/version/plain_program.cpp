// A program without a version that still carries the version reader.
#include <cstdio>

#include "platform/version/version.h"

int main(int argc, char** argv) {
    std::puts(morvane::version::ReadFileVersion(argc > 1 ? argv[1] : argv[0]).c_str());
    return 0;
}
