#pragma once
// Named parameters of a picture: the words, sizes and colours a template is filled with.
#include <map>
#include <string>

namespace assetgen {

using Params = std::map<std::string, std::string>;

// A number parameter, or `fallback` when it is missing or not a number.
double paramNumber(const Params& params, const std::string& key, double fallback);
// A text parameter, or `fallback` when it is missing.
std::string paramText(const Params& params, const std::string& key, const std::string& fallback = {});

}  // namespace assetgen
