#pragma once
// Packs built at test time in formats libarchive cannot write, or with bytes it would not write:
// RAR 4 and RAR 5 archives of stored (uncompressed) entries, written from the public format
// descriptions, and a stored zip whose names are raw bytes with or without the UTF-8 flag (code
// page 936 or Big5 names, control characters, "..", whatever a hostile pack may hold). Plain C++,
// so the tests and the demo can both use it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace varneth::testing {

struct StoredEntry {
    std::string name;  // raw bytes as stored; '/' between folders
    std::string data;
    bool folder = false;
};

std::uint32_t Crc32(const std::string& bytes);

// A RAR 4 archive; names are stored as their raw bytes (no Unicode name field).
std::string MakeRar4(const std::vector<StoredEntry>& entries);
// A RAR 5 archive; names are UTF-8 as the format requires.
std::string MakeRar5(const std::vector<StoredEntry>& entries);
// A zip of stored entries; `utf8Flag` sets general purpose bit 11 on every entry.
std::string MakeStoredZip(const std::vector<StoredEntry>& entries, bool utf8Flag);

// Writes `bytes` to `path`; false on failure.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace varneth::testing
