/*
 * Installs a log sink on construction and keeps a copy of each line it receives, so a test can
 * count or search them. The destructor installs an empty sink and does not bring back an earlier
 * one, so captures should not be nested.
 */
#pragma once
// Collects the engine's log lines for the life of one test.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~LogCapture() { engine::setLogSink({}); }
    // The sink holds this object's address, so the object must neither be copied nor moved.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    bool contains(std::string_view fragment) const {
        for (const auto& line : lines_)
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }

private:
    std::vector<std::string> lines_;
};

}  // namespace testsupport
