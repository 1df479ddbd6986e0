// A writer process for the registry tests: writes COUNT values NAME0,
// NAME1, ... into KEY of the current user's hive, opening the key for every
// write as the settings class does, and prints each index once it is written.
//
//   registry_test_writer KEY NAME COUNT [BYTES]
//
// BYTES 0 (the default) writes DWORDs holding the index; otherwise binary
// values of that many bytes, each byte the index's lowest byte.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: registry_test_writer KEY NAME COUNT [BYTES]\n");
        return 2;
    }
    const std::string keyPath = argv[1];
    const std::string prefix = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    const long bytes = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 0;
    namespace reg = morvane::registry;
    try {
        for (long i = 0; i < count; ++i) {
            auto key =
                reg::Key::Open(reg::Root::CurrentUser, keyPath, reg::Key::Access::ReadWrite, true);
            if (!key) {
                std::fprintf(stderr, "cannot open %s\n", keyPath.c_str());
                return 1;
            }
            const std::string name = prefix + std::to_string(i);
            if (bytes == 0)
                key->SetDWord(name, static_cast<uint32_t>(i));
            else
                key->SetBinary(name, std::vector<uint8_t>(static_cast<size_t>(bytes),
                                                          static_cast<uint8_t>(i & 0xFF)));
            std::printf("%ld\n", i);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "registry_test_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
