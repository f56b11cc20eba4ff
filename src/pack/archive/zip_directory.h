#pragma once
// libarchive reads a zip's whole central directory before it hands out the first entry, so a zip
// that holds a million entries would cost memory before any limit of ours could count them. This
// finds the end record the way libarchive does (the last one, searched backwards from the end),
// checks that it agrees with the file, and counts the directory's entries from their headers
// alone. A zip whose end record does not agree is read forward instead (see PackReader), since
// libarchive might then find another directory than the one checked here.
#include <cstdint>
#include <filesystem>

#include "pack/archive/pack_source.h"

namespace varneth::pack {

struct ZipDirectorySize {
    // The end record (and the ZIP64 record it points to) agrees with the file: the comment runs to
    // the file's end and the directory ends where the record begins.
    bool verified = false;
    std::uint64_t entries = 0;  // the larger of the declared count and the headers counted
    std::uint64_t bytes = 0;    // the directory's size
};

// Headers are counted up to `countUpTo` + 1: past that the zip is refused anyway.
ZipDirectorySize ReadZipDirectorySize(const PackSource& zip, std::uint64_t countUpTo);
ZipDirectorySize ReadZipDirectorySize(const std::filesystem::path& zip, std::uint64_t countUpTo);

}  // namespace varneth::pack
