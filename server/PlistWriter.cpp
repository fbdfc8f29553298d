#include "server/PlistWriter.h"

namespace quillserver {

PlistWriter::PlistWriter() {
    out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n";
}

void PlistWriter::line(std::string_view content) {
    out_.append(static_cast<size_t>(depth_), '\t');
    out_.append(content);
    out_.push_back('\n');
}

PlistWriter& PlistWriter::beginDict() {
    line("<dict>");
    ++depth_;
    return *this;
}

PlistWriter& PlistWriter::endDict() {
    --depth_;
    line("</dict>");
    return *this;
}

PlistWriter& PlistWriter::beginArray() {
    line("<array>");
    ++depth_;
    return *this;
}

PlistWriter& PlistWriter::endArray() {
    --depth_;
    line("</array>");
    return *this;
}

PlistWriter& PlistWriter::key(std::string_view name) {
    line("<key>" + escape(name) + "</key>");
    return *this;
}

PlistWriter& PlistWriter::integer(int64_t value) {
    line("<integer>" + std::to_string(value) + "</integer>");
    return *this;
}

PlistWriter& PlistWriter::string(std::string_view text) {
    line("<string>" + escape(text) + "</string>");
    return *this;
}

std::string PlistWriter::finish() {
    out_ += "</plist>\n";
    return std::move(out_);
}

std::string PlistWriter::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace quillserver
