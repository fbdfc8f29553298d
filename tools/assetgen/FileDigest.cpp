/*
 * Streams a file through OpenSSL's MD5 in blocks of 64 KiB, so memory use does not grow with the
 * file, and spells the digest in hexadecimal. A digest that cannot be started or finished gives an
 * empty string, as an unreadable file does.
 */
#include "tools/assetgen/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/core/Log.h"

namespace assetgen {

std::string fileMd5(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::log("fileMd5 cannot read %s", path.c_str());
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
    char block[65536];
    while (in) {
        in.read(block, sizeof block);
        // The last read usually comes up short and ends the loop, but its bytes still count: 70000
        // bytes arrive as 65536 and then 4464.
        if (in.gcount() > 0) EVP_DigestUpdate(context.get(), block, static_cast<size_t>(in.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return {};
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

}  // namespace assetgen
