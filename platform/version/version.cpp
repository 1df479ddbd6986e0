/*
 * Reads the version text that MORVANE_FILE_VERSION places in a program or library file, by mapping
 * the file read-only and searching it for the marker. Marker rebuilds the marker bytes at run
 * time. MappedFile holds the mapping for the length of one ReadFileVersion call. ReadFileVersion
 * returns the text after the first marker occurrence that is followed by a valid version, or
 * kUnknownVersion.
 */
#include "platform/version/version.h"

#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::version {

namespace {

constexpr size_t kMaxVersionLength = 64;

// The marker, kept scrambled and unscrambled at run time with a key the
// compiler cannot see through, so it never appears in this file's compiled
// code or data.
std::string Marker() {
    static constexpr char kPlain[] = MORVANE_FILE_VERSION_MARKER;
    static constexpr unsigned char kScramble = 0x5A;
    struct Scrambled {
        // sizeof kPlain - 1 leaves out the literal's terminating zero, so the needle is exactly
        // the marker's bytes.
        unsigned char bytes[sizeof kPlain - 1];
    };
    static constexpr Scrambled scrambled = [] {
        Scrambled s{};
        for (size_t i = 0; i < sizeof kPlain - 1; ++i)
            s.bytes[i] = static_cast<unsigned char>(kPlain[i]) ^ kScramble;
        return s;
    }();
    // The key is read once into k, so each call makes one volatile load and XORs every byte with
    // that value.
    static volatile unsigned char key = kScramble;
    std::string out(sizeof kPlain - 1, '\0');
    const unsigned char k = key;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(scrambled.bytes[i] ^ k);
    return out;
}

bool IsVersionChar(unsigned char c) {
    // Accepts printable ASCII only, from space through tilde.
    return c >= 0x20 && c < 0x7F;
}

// A read-only mapping of a whole file, unmapped on destruction.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        // O_CLOEXEC keeps the descriptor from passing to any program this process executes.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        // Only a regular, non-empty file is mapped. On any failure data_ stays null and size_
        // stays zero. The descriptor is closed either way, and the mapping remains until munmap.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p =
                ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                data_ = static_cast<const char*>(p);
                size_ = static_cast<size_t>(st.st_size);
            }
        }
        ::close(fd);
    }
    // Copying is deleted so that no two objects unmap the same range.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (data_)
            ::munmap(const_cast<char*>(data_), size_);
    }
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    // Null means nothing is mapped; both the destructor and ReadFileVersion check for it.
    const char* data_ = nullptr;
    size_t size_ = 0;
};

} // namespace

std::string ReadFileVersion(const std::string& path) {
    MappedFile file(path);
    if (!file.data())
        return kUnknownVersion;
    const std::string needle = Marker();
    const char* begin = file.data();
    const char* end = begin + file.size();
    for (const char* at = begin; at < end;) {
        const void* found =
            ::memmem(at, static_cast<size_t>(end - at), needle.data(), needle.size());
        if (!found)
            break;
        const char* text = static_cast<const char*>(found) + needle.size();
        const char* stop = text;
        // The scan may run one character past kMaxVersionLength, so a 65-character run is seen
        // here and then refused by the length test below.
        while (stop < end && stop - text <= static_cast<ptrdiff_t>(kMaxVersionLength) &&
               IsVersionChar(static_cast<unsigned char>(*stop)))
            ++stop;
        // A version is a short printable text ended by a zero byte.
        if (stop < end && *stop == '\0' && stop > text &&
            stop - text <= static_cast<ptrdiff_t>(kMaxVersionLength))
            return std::string(text, stop);
        at = static_cast<const char*>(found) + 1;
    }
    return kUnknownVersion;
}

std::string ProgramVersion() {
    // /proc/self/exe is the Linux link to the running program's own file, so the program reads its
    // version without knowing its own path.
    return ReadFileVersion("/proc/self/exe");
}

} // namespace morvane::version
