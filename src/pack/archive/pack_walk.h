#pragma once
// Two walks over a pack. Listing reads every header once and decodes the names at the end, when
// each pack's names are known together (pack_listing.cpp, ListPack). The walk by ids reads the pack
// again, counting headers, goes into nested packs only where a wanted entry lies, hands each wanted
// entry to the caller positioned at its data, and stops as soon as the last wanted entry is behind
// it: no name is decoded, and a pack damaged after the wanted entries reads as well as a whole one.
#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "pack/archive/nested_pack.h"
#include "pack/base/entry_id.h"
#include "pack/base/extraction_limits.h"
#include "pack/base/pack_entry.h"

namespace varneth::pack {

struct IdWalk {
    std::set<EntryId> wanted;
    // Called for each wanted entry; a failure ends the walk. An entry that is wanted and also
    // holds wanted entries is handed over first, from a copy, then walked into.
    std::function<PackError(const EntryId& id, const RawEntry& entry, EntryStream& data)> onEntry;
    // A nested pack on the way to wanted entries that could not be read; the walk goes on.
    std::function<void(const EntryId& pack, const PackError& error)> onNestedError;
    ExtractLimits limits;
};

// Cancel beside the walk: may be set from another thread.
PackError WalkEntries(const std::filesystem::path& pack, const IdWalk& walk,
                      const std::atomic<bool>* cancel);

// Errors that end a whole run, wherever they happen; the others belong to the pack being read.
[[nodiscard]] bool EndsTheRun(PackErrorKind kind);

// The name a single subtitle or compressed file gets as the only entry of its "pack".
std::string DisplayNameOf(const std::filesystem::path& pack);

}  // namespace varneth::pack
