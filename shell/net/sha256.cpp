/*
 * Computes file digests through OpenSSL's EVP interface and checks digest texts. FileSha256
 * streams the file through a SHA-256 context and formats the result as hex, while IsSha256Text and
 * SameSha256 validate and compare texts regardless of letter case.
 */
#include "shell/net/sha256.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "platform/process/process.h"

namespace morvane::shell::net {

namespace {

// Lets unique_ptr free the EVP context on every return path.
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

errors::Result<std::string> FileSha256(const std::string& path) {
    // Reads errno when called, so it must run right after the failing open or read.
    auto cannotRead = [&path] {
        return errors::Fail("cannot read " + path + ": " + std::strerror(errno));
    };
    process::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file)
        return cannotRead();
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return errors::Fail("cannot compute a SHA-256");
    // A 200 KiB file is read as 64, 64, 64 and 8 KiB, then a read of 0 ends the loop.
    std::array<unsigned char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return cannotRead();
        if (got == 0)
            break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got)) != 1)
            return errors::Fail("cannot compute a SHA-256");
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1)
        return errors::Fail("cannot compute a SHA-256");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    // SHA-256 yields a length of 32, hence 64 characters; byte 0xa5 becomes "a" then "5".
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

bool IsSha256Text(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool SameSha256(std::string_view text, std::string_view digest) {
    if (!IsSha256Text(text) || !IsSha256Text(digest))
        return false;
    // Both texts are 64 long here, so indexing digest stays in range; tolower lets "AB" match
    // "ab".
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(digest[i])))
            return false;
    return true;
}

} // namespace morvane::shell::net
