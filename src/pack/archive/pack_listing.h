#pragma once
// Lists a pack's entries with readable names: the pack's index. The pack is streamed from its file
// with libarchive: memory does not grow with the pack. Zip names stored without the UTF-8 flag are
// decoded with one encoding per pack, detected over all its names together unless the caller
// chooses one. Packs inside the pack are opened in place, to a depth of 3, and their entries are
// listed after them with paths such as "inner.zip/name.srt". Each entry carries an id (see
// entry_id.h) by which it is read and extracted later; a nested pack that cannot be read carries
// its own error, and the listing goes on after it.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/base/entry_bytes.h"
#include "pack/base/extraction_limits.h"
#include "pack/base/pack_entry.h"
#include "pack/base/pack_error.h"

namespace varneth::pack {

struct ListOptions {
    NamesEncoding names = NamesEncoding::Auto;
    ExtractLimits limits;
};

// A single subtitle file (not a pack) lists as one entry named after the file. `cancel` may be
// set from another thread.
PackListing ListPack(const std::filesystem::path& pack, const ListOptions& options = {},
                     const std::atomic<bool>* cancel = nullptr);

// Reads one entry's bytes (for the preview or a language guess), at most `maxBytes` of them;
// `truncated` says the entry was longer. One pass over the pack, which ends at the entry: a pack
// damaged after it reads the entry as extraction does. `cancel` may be set from another thread.
EntryBytes ReadEntry(const std::filesystem::path& pack, const EntryId& id, std::uint64_t maxBytes,
                     const std::atomic<bool>* cancel = nullptr);
// The same by listed path, for scripts that know names only: lists the pack first (two passes);
// the first entry of that path is read.
EntryBytes ReadEntry(const std::filesystem::path& pack, std::string_view entryPath,
                     std::uint64_t maxBytes, NamesEncoding names = NamesEncoding::Auto);

}  // namespace varneth::pack
