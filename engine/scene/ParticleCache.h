#pragma once
// Parsed particle property lists by file, so a plist used for every exploding symbol
// is read from disk once.
#include <string>
#include <unordered_map>

#include "engine/core/Value.h"

namespace engine {

class ParticleCache {
public:
    static ParticleCache& shared();
    // The parsed plist of a file (resolved through FileUtils), or nullptr (with a log
    // line) when it cannot be read. The cache keeps it; callers must not change it.
    const Dictionary* get(const std::string& plistName);
    // The directory of the resolved file, with a trailing '/', or empty.
    static std::string directoryOf(const std::string& fullPath);
    void clear() { plists_.clear(); }

private:
    ParticleCache() = default;
    std::unordered_map<std::string, RefPtr<Dictionary>> plists_;
};

}  // namespace engine
