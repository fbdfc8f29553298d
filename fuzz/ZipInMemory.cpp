/*
 * Builds a complete zip archive as a string from a list of entries. One pass over the entries
 * grows two strings side by side, the local headers with their data and the central directory; the
 * directory and the end record then follow the data. Numbers go out low byte first through put16
 * and put32, whatever the host's byte order.
 */
#include "fuzz/ZipInMemory.h"

#include <zlib.h>

namespace {

void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// The low half goes first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// Raw deflate, as zip stores it.
std::string deflated(const std::string& data) {
    z_stream stream{};
    // Negative window bits give a bare deflate stream, without the zlib header and checksum that a
    // zip entry must not carry.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is large enough for a single deflate call with Z_FINISH; total_out then trims the
    // unused tail.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

std::string ZipInMemory::bytes() const {
    std::string archive;
    std::string directory;
    for (const Entry& entry : entries_) {
        const std::string packed = entry.deflate ? deflated(entry.data) : entry.data;
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size())));
        if (entry.wrongCrc) crc ^= 0x5a5a5a5a;
        const uint32_t packedSize = static_cast<uint32_t>(packed.size());
        // The lie changes the uncompressed size but not packedSize: 10 bytes with sizeLie -3
        // declare 7, and 0 bytes with -1 wrap to 0xffffffff.
        const uint32_t size = static_cast<uint32_t>(entry.data.size()) + static_cast<uint32_t>(entry.sizeLie);
        const uint16_t method = entry.deflate ? 8 : 0;
        // Taken before the local header is written, because the directory must point at that
        // header's first byte.
        const uint32_t offset = static_cast<uint32_t>(archive.size());

        put32(archive, 0x04034b50);
        put16(archive, 20);
        put16(archive, 0);
        put16(archive, method);
        put32(archive, 0);  // time and date
        put32(archive, crc);
        put32(archive, packedSize);
        put32(archive, size);
        put16(archive, static_cast<uint32_t>(entry.name.size()));
        put16(archive, 0);
        archive += entry.name;
        archive += packed;

        put32(directory, 0x02014b50);
        put16(directory, 3u << 8 | 20u);  // made on Unix
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, packedSize);
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(entry.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, entry.externalAttributes);
        put32(directory, offset);
        directory += entry.name;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, static_cast<uint32_t>(entries_.size()));
    put16(archive, static_cast<uint32_t>(entries_.size()));
    put32(archive, static_cast<uint32_t>(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    return archive;
}
