#pragma once
// Writes the XML property lists the tournament answers with, element by element.
// Every text is escaped, so a player's name can never change the document.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillserver {

class PlistWriter {
public:
    PlistWriter();

    PlistWriter& beginDict();
    PlistWriter& endDict();
    PlistWriter& beginArray();
    PlistWriter& endArray();
    PlistWriter& key(std::string_view name);
    PlistWriter& integer(int64_t value);
    PlistWriter& string(std::string_view text);

    // The finished document; the writer is spent.
    std::string finish();

    // `text` with &, <, >, " and ' written as entities.
    static std::string escape(std::string_view text);

private:
    void line(std::string_view content);

    std::string out_;
    int depth_ = 0;
};

}  // namespace quillserver
