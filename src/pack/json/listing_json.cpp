/*
 * Writes a PackListing and a parallel list of language tags as one JSON object, and reads that
 * object back into both. Each entry is an object whose enumerations are stored as numbers. Reading
 * checks every field through the json_values helpers and refuses the whole text at the first entry
 * that fails. On refusal, the caller's listing and tags stay as they were.
 */
#include "pack/json/listing_json.h"

#include "pack/json/json_values.h"

namespace varneth::pack {
namespace {

using json::Json;

// An entry needs every field. An empty id, which GetId accepts, is refused here. Each enumeration
// is bounded by the last value passed, for example kind up to EntryKind::Other.
bool GetEntry(const Json& item, PackEntry& e, LanguageTag& language) {
    return item.is_object() && json::GetId(item, "id", e.id) && !e.id.chain.empty() &&
           json::GetString(item, "path", e.path) && json::GetNumber(item, "size", e.size) &&
           json::GetBool(item, "encrypted", e.encrypted) &&
           json::GetBool(item, "subtitle", e.subtitle) &&
           json::GetBool(item, "nestedPack", e.nestedPack) &&
           json::GetEnum(item, "kind", e.kind, EntryKind::Other) &&
           json::GetNumber(item, "depth", e.depth) &&
           json::GetEnum(item, "namesEncoding", e.namesEncoding, NamesEncoding::Cp437) &&
           json::GetError(item, "error", e.error) &&
           json::GetEnum(item, "language", language, LanguageTag::Unknown);
}

}  // namespace

std::string IndexToJson(const PackListing& listing, const std::vector<LanguageTag>& languages) {
    Json entries = Json::array();
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const PackEntry& e = listing.entries[i];
        // `languages` may be shorter than the entries, and any entry past its end is written as
        // Unknown.
        const LanguageTag language = i < languages.size() ? languages[i] : LanguageTag::Unknown;
        entries.push_back({{"id", ToString(e.id)},
                           {"path", e.path},
                           {"size", e.size},
                           {"encrypted", e.encrypted},
                           {"subtitle", e.subtitle},
                           {"nestedPack", e.nestedPack},
                           {"kind", int(e.kind)},
                           {"depth", e.depth},
                           {"namesEncoding", int(e.namesEncoding)},
                           {"error", json::ErrorValue(e.error)},
                           {"language", int(language)}});
    }
    // The listing's own namesEncoding, error and errorIsDepthOnly sit beside the entries, and all
    // three are required on reading.
    return json::Dump({{"namesEncoding", int(listing.namesEncoding)},
                       {"error", json::ErrorValue(listing.error)},
                       {"errorIsDepthOnly", listing.errorIsDepthOnly},
                       {"entries", entries}});
}

bool IndexFromJson(std::string_view text, PackListing& listing,
                   std::vector<LanguageTag>& languages) {
    const Json document = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!document.is_object() || !document.contains("entries") || !document["entries"].is_array())
        return false;
    // Entries and tags are built in locals and moved out only on success; after success both
    // vectors have one element per entry.
    PackListing read;
    std::vector<LanguageTag> tags;
    if (!json::GetEnum(document, "namesEncoding", read.namesEncoding, NamesEncoding::Cp437) ||
        !json::GetError(document, "error", read.error) ||
        !json::GetBool(document, "errorIsDepthOnly", read.errorIsDepthOnly)) {
        return false;
    }
    for (const Json& item : document["entries"]) {
        // Each pass appends one entry and one tag, then reads into them; on failure the locals,
        // partial entry included, are dropped.
        if (!GetEntry(item, read.entries.emplace_back(), tags.emplace_back()))
            return false;
    }
    listing = std::move(read);
    languages = std::move(tags);
    return true;
}

}  // namespace varneth::pack
