/*
 * Finds the optical drive behind a path: ResolvedPath normalises it, OpticalDeviceOf picks the
 * longest mount point in the mountinfo table that contains it, then sysfs tells whether that
 * mount's block device is a CD/DVD drive and names its /dev file. MountTables supplies both table
 * locations, so other roots can be read.
 */
#include "burner/optical_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace morvane::burner {

namespace fs = std::filesystem;

namespace {

// Mount points in the table escape blanks and the like as \040.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash; in "a\040b", at i=1 the digits 0,
        // 4, 0 are octal, so a space is appended and i skips to the 'b'.
        bool octal = field[i] == '\\' && i + 3 < field.size();
        for (size_t d = 1; octal && d <= 3; ++d)
            octal = field[i + d] >= '0' && field[i + d] <= '7';
        if (octal) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// PATH made absolute, with the links of its existing part resolved.
std::string ResolvedPath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    fs::path existing = p;
    fs::path rest;
    // Walks up until a part exists and gathers the missing tail in rest, so for /media/x/new/file
    // with only /media/x existing, links are resolved in /media/x and new/file is appended.
    while (!existing.empty() && !fs::exists(existing, ec)) {
        rest = existing.filename() / rest;
        if (existing == existing.root_path())
            break;
        existing = existing.parent_path();
    }
    fs::path resolved = fs::weakly_canonical(existing, ec);
    if (ec)
        resolved = existing;
    std::string result = (resolved / rest).lexically_normal().string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// Matches whole components: /mnt/cd covers /mnt/cd and /mnt/cd/a, but not /mnt/cdrom.
bool Below(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/")
        return true;
    return path == mountPoint ||
           (path.size() > mountPoint.size() &&
            path.compare(0, mountPoint.size(), mountPoint) == 0 && path[mountPoint.size()] == '/');
}

std::string ReadFirstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

std::string OpticalDeviceOf(const std::string& path, const MountTables& tables) {
    if (path.empty())
        return {};
    std::string target = ResolvedPath(path);
    std::ifstream in(tables.mountInfo);
    std::string line, bestMount, bestDevice, bestSource;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string word; fields >> word;)
            f.push_back(word);
        if (f.size() < 5)
            continue;
        std::string mountPoint = Unescape(f[4]);
        // Only shorter mounts are skipped, so on a tie the later line wins and a mount stacked on
        // the same point replaces the earlier one.
        if (!Below(target, mountPoint) || mountPoint.size() < bestMount.size())
            continue;
        std::string source;
        for (size_t i = 5; i + 2 < f.size(); ++i) {
            if (f[i] == "-") {
                source = Unescape(f[i + 2]);
                break;
            }
        }
        bestMount = mountPoint;
        bestDevice = f[2];
        bestSource = source;
    }
    if (bestDevice.empty())
        return {};

    auto colon = bestDevice.find(':');
    // Field 2 is major:minor; atoi stops at the colon, so "11:0" gives 11, the CD-ROM major
    // number.
    int major = colon == std::string::npos ? -1 : std::atoi(bestDevice.c_str());
    std::string sysEntry = tables.sysRoot + "/dev/block/" + bestDevice;
    bool optical = major == 11 || ReadFirstLine(sysEntry + "/device/type") == "5";
    if (!optical)
        return {};
    std::error_code ec;
    fs::path link = fs::read_symlink(sysEntry, ec);
    if (!ec && !link.filename().empty())
        return "/dev/" + link.filename().string();
    return bestSource.rfind("/dev/", 0) == 0 ? CanonicalDevice(bestSource) : bestSource;
}

std::string CanonicalDevice(const std::string& device) {
    std::error_code ec;
    fs::path resolved = fs::canonical(device, ec);
    return ec ? device : resolved.string();
}

} // namespace morvane::burner
