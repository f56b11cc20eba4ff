#pragma once
// What a file is, from its bytes: SniffBytes on its head, and for a compressed stream a look
// inside, to tell a tar from a single compressed file.
#include <filesystem>

#include "pack/archive/pack_source.h"
#include "pack/base/sniff_bytes.h"

namespace varneth::pack {

// From a file on disk or a nested pack's copy; looks inside gzip, bzip2 and xz to tell a tar from a
// single file. An unreadable file is Unknown.
Sniffed SniffSource(const PackSource& source);
Sniffed SniffFile(const std::filesystem::path& file);

}  // namespace varneth::pack
