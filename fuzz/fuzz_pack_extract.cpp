// Arbitrary bytes as a pack: sniffed, listed, one entry read and everything extracted into a
// scratch folder, with small limits so that each run stays short. Nothing may land outside the
// folder, and nothing half-written may stay in it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "pack/archive/pack_listing.h"
#include "pack/archive/sniff.h"
#include "pack/base/sniff_bytes.h"
#include "pack/extract/extraction.h"

namespace {

std::filesystem::path Scratch() {
    static const std::filesystem::path folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "fuzz-pack-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(name.data()));
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace varneth::pack;
    const std::filesystem::path pack = Scratch() / "input.pack";
    const std::filesystem::path out = Scratch() / "out";
    {
        std::ofstream file(pack, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    (void)SniffBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)SniffFile(pack);
    const PackListing listing = ListPack(pack);
    if (!listing.entries.empty()) {
        (void)ReadEntry(pack, listing.entries.front().path, 4096);
    }
    ExtractOptions options;
    options.targetFolder = out;
    options.keepFolders = (size % 2) == 1;
    options.limits.maxEntries = 200;
    options.limits.maxEntryBytes = 1 << 20;
    options.limits.maxTotalBytes = 4 << 20;
    const ExtractResult result = ExtractPack(pack, options);
    std::error_code ec;
    std::size_t files = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(out, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink()) {
            __builtin_trap();  // a link created from the pack
        }
        files += it->is_regular_file() ? 1 : 0;
    }
    if (files != result.written.size()) {
        __builtin_trap();  // a temporary file left behind, or a file the result does not name
    }
    std::filesystem::remove_all(out, ec);
    return 0;
}
