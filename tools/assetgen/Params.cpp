/*
 * Looks values up by key; an empty value counts as missing for a number but is returned as it is
 * for text.
 */
#include "tools/assetgen/Params.h"

#include <cstdlib>

namespace assetgen {

double paramNumber(const Params& params, const std::string& key, double fallback) {
    auto it = params.find(key);
    if (it == params.end() || it->second.empty()) return fallback;
    char* end = nullptr;
    double value = std::strtod(it->second.c_str(), &end);
    // Left-over characters reject the whole value, so "86px" gives the fallback.
    return (end && *end == '\0') ? value : fallback;
}

std::string paramText(const Params& params, const std::string& key, const std::string& fallback) {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

}  // namespace assetgen
