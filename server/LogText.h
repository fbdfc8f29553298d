#pragma once
// How the server's log lines write times and outside text, so that no request can forge
// a line or break a JSON object.
#include <ctime>
#include <string>
#include <string_view>

namespace quillserver {

// "2026-12-24T18:03:07Z".
std::string utcStamp(time_t when);
// For text lines: anything unprintable, a quote or a backslash as \xNN.
std::string printable(std::string_view text);
// For JSON lines: `text` as a JSON string, quotes included. Control characters, quotes,
// backslashes and every byte outside ASCII are escaped, so the line stays valid UTF-8
// whatever bytes a client sent.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace quillserver
