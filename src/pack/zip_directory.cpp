/*
 * Reads a zip's declared entry count and central directory size from its end records alone. found
 * stays false when the file cannot be read or no end record signature lies in its last bytes. When
 * a zip64 locator precedes the end record, the zip64 end record can raise the counts.
 */
#include "pack/zip_directory.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace varneth::pack {
namespace {

// Returns the little-endian value of size bytes starting at at; the caller must keep at + size
// within bytes.
std::uint64_t Little(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
    }
    return value;
}

}  // namespace

ZipDirectorySize ReadZipDirectorySize(const std::filesystem::path& zip) {
    ZipDirectorySize out;
    std::ifstream in(zip, std::ios::binary);
    std::error_code ec;
    const std::uint64_t fileSize = std::filesystem::file_size(zip, ec);
    if (!in || ec) {
        return out;
    }
    // The end record (22 bytes) follows a comment of at most 65,535 bytes; the zip64 locator
    // (20 bytes) sits right before it.
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, 22 + 65'535 + 20);
    std::string tail(std::size_t(tailSize), '\0');
    in.seekg(std::streamoff(fileSize - tailSize));
    in.read(tail.data(), std::streamsize(tail.size()));
    // The last signature in the tail is taken, and the check below keeps all 22 bytes of the
    // record inside the tail.
    const auto end = tail.rfind(std::string("PK\x05\x06", 4));
    if (!in || end == std::string::npos || end + 22 > tail.size()) {
        return out;
    }
    out.found = true;
    out.entries = Little(tail, end + 10, 2);
    out.bytes = Little(tail, end + 12, 4);
    if (end >= 20 && tail.compare(end - 20, 4, std::string("PK\x06\x07", 4)) == 0) {
        const std::uint64_t zip64At = Little(tail, end - 20 + 8, 8);
        std::string record(56, '\0');
        in.seekg(std::streamoff(zip64At));
        in.read(record.data(), std::streamsize(record.size()));
        if (in && zip64At < fileSize && record.compare(0, 4, std::string("PK\x06\x06", 4)) == 0) {
            // max keeps the larger value of each pair, so the narrow classic fields give way to
            // the 64-bit counts.
            out.entries = std::max(out.entries, Little(record, 32, 8));
            out.bytes = std::max(out.bytes, Little(record, 40, 8));
        }
    }
    return out;
}

}  // namespace varneth::pack
