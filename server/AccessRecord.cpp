/*
 * Builds one access-log entry as words or as JSON. The numbers are printed into a small buffer and
 * joined after the texts, which pass through printable in the text form and appendJsonString in
 * the JSON form.
 */
#include "server/AccessRecord.h"

#include <cstdio>

#include "server/LogText.h"

namespace quillserver {

std::string AccessRecord::line(LogFormat format) const {
    if (format == LogFormat::Text) {
        char tail[96];
        std::snprintf(tail, sizeof tail, " %d %zu %.1fms", status, bytes, milliseconds);
        return utcStamp(time) + " " + printable(client) + " \"" + printable(method) + " " + printable(path) + "\"" +
               tail;
    }
    std::string out = "{\"time\":\"" + utcStamp(time) + "\",\"log\":\"access\",\"client\":";
    appendJsonString(out, client);
    out += ",\"method\":";
    appendJsonString(out, method);
    out += ",\"path\":";
    appendJsonString(out, path);
    char tail[96];
    // The closing brace belongs to this tail, so a new JSON member has to go before it.
    std::snprintf(tail, sizeof tail, ",\"status\":%d,\"bytes\":%zu,\"ms\":%.1f}", status, bytes, milliseconds);
    return out + tail;
}

}  // namespace quillserver
