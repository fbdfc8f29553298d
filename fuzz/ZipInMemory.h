#pragma once
// A zip archive assembled byte by byte, so a fuzzer can give its entries any name
// (NUL and control characters included), attributes, method, and sizes or CRCs that
// lie; minizip's writer would refuse or correct those.
#include <cstdint>
#include <string>
#include <vector>

class ZipInMemory {
public:
    struct Entry {
        std::string name;
        std::string data;
        bool deflate = false;
        // Unix mode in the upper half, as zip tools store it (0 for none).
        uint32_t externalAttributes = 0;
        // Added to the sizes the headers declare (0: the truth).
        int32_t sizeLie = 0;
        bool wrongCrc = false;
    };

    void add(Entry entry) { entries_.push_back(std::move(entry)); }
    // Local headers and data, the central directory, the end record.
    std::string bytes() const;

private:
    std::vector<Entry> entries_;
};
