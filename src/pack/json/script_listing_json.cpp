/*
 * Builds the script-facing listing by hand: a top-level names encoding, then one object per entry
 * with its path, id as text, size, flags, and kind and encoding as words, each entry on its own
 * line.
 */
#include "pack/json/script_listing_json.h"

#include "pack/json/json_values.h"

namespace varneth::pack {

std::string ListingForScripts(const PackListing& listing) {
    using json::Quoted;
    std::string out =
        "{\"namesEncoding\":" + Quoted(NamesEncodingName(listing.namesEncoding)) + ",\"entries\":[";
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const PackEntry& e = listing.entries[i];
        // Only the first entry is opened by a bare line break; each later one gets a comma before
        // its break, so the array never starts with a comma.
        out += (i ? ",\n" : "\n");
        out += "{\"path\":" + Quoted(e.path) + ",\"id\":" + Quoted(ToString(e.id)) +
               ",\"size\":" + std::to_string(e.size) +
               ",\"encrypted\":" + (e.encrypted ? "true" : "false") +
               ",\"subtitle\":" + (e.subtitle ? "true" : "false") +
               ",\"kind\":" + Quoted(EntryKindName(e.kind)) +
               ",\"nestedPack\":" + (e.nestedPack ? "true" : "false") +
               ",\"namesEncoding\":" + Quoted(NamesEncodingName(e.namesEncoding));
        if (!e.error.ok()) {
            out += ",\"error\":" + Quoted(e.error.detail);
        }
        out += "}";
    }
    out += "\n]}\n";
    return out;
}

}  // namespace varneth::pack
