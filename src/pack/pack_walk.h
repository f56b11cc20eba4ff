#pragma once
// Two walks over a pack. Listing reads every header once and decodes the names at the end, when
// each pack's names are known together; it also records the encoding it chose for each pack, by
// the listed path of that pack. The selected walk reads the pack again with those encodings, goes
// into nested packs only where a wanted entry lies, and hands each wanted entry to the caller,
// positioned at its data.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "pack/extraction.h"
#include "pack/nested_pack.h"
#include "pack/pack_listing.h"

namespace varneth::pack {

struct DetailedListing {
    PackListing listing;
    // By the prefix of a pack's entries: "" for the opened pack, "inner.zip/" for one inside it.
    std::map<std::string, NamesEncoding> encodings;
    bool depthLimited = false;      // a pack lay deeper than the limit and was not opened
    bool errorIsDepthOnly = false;  // listing.error says only that, the listing is whole
};

DetailedListing ListPackDetailed(const std::filesystem::path& pack, NamesEncoding names,
                                 const std::atomic<bool>* cancel, const ExtractLimits& limits);

struct SelectedWalk {
    std::map<std::string, NamesEncoding> encodings;
    std::function<bool(std::string_view path)> wanted;
    std::function<bool(std::string_view prefix)> wantedInside;  // "inner.zip/"
    // Called for each wanted entry; a failure ends the walk.
    std::function<PackError(const std::string& path, const RawEntry& entry, PackReader& reader,
                            ProducedBytes& produced)>
        onEntry;
    ExtractLimits limits;
    const std::atomic<bool>* cancel = nullptr;
};

PackError WalkSelected(const std::filesystem::path& pack, const SelectedWalk& walk);

// The name a single subtitle or compressed file gets as the only entry of its "pack".
std::string DisplayNameOf(const std::filesystem::path& pack);

}  // namespace varneth::pack
