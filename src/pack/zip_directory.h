#pragma once
// libarchive reads a zip's whole central directory before it hands out the first entry, so a zip
// that declares a million entries would cost memory before any limit of ours could count them.
// This reads only the end records, where the zip declares its entry count and directory size, so
// such a pack is refused before it is opened.
#include <cstdint>
#include <filesystem>

namespace varneth::pack {

struct ZipDirectorySize {
    bool found = false;
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
};

ZipDirectorySize ReadZipDirectorySize(const std::filesystem::path& zip);

}  // namespace varneth::pack
