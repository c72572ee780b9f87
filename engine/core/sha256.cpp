/*
 * Hashes memory or a file through one Digest over OpenSSL's EVP interface, fed by update() and
 * finished by a single hex() call, with an empty string as the sign of failure.
 */
#include "engine/core/sha256.h"

#include <cstdio>
#include <memory>

#include <openssl/evp.h>

namespace eng {

namespace {

struct Digest {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
    // Initialised after ctx, which it needs. Once a step fails it stays false, so later updates do
    // nothing and hex() returns an empty string.
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;

    void update(const void* data, size_t size) { ok = ok && EVP_DigestUpdate(ctx.get(), data, size) == 1; }

    std::string hex() {
        unsigned char md[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!ok || EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return "";
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned int i = 0; i < len; ++i) {
            // High half first: the byte 0x3f becomes "3f", and 32 bytes give 64 digits.
            out += digits[md[i] >> 4];
            out += digits[md[i] & 15];
        }
        return out;
    }
};

}  // namespace

std::string sha256_hex(std::string_view data) {
    Digest d;
    d.update(data.data(), data.size());
    return d.hex();
}

std::string sha256_file_hex(const std::string& path) {
    std::unique_ptr<FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return "";
    Digest d;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) d.update(buf, n);
    if (std::ferror(f.get())) return "";  // also a folder, which opens but does not read
    return d.hex();
}

}  // namespace eng
