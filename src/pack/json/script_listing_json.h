#pragma once
// `varneth-pack list --json`: a pack's listing as scripts read it, with the names and kinds as
// words and an entry id as the tool's other commands take it ("3/0"). Not the window's index
// (listing_json.h), which carries every field the window plans from.
#include <string>

#include "pack/base/pack_entry.h"

namespace varneth::pack {

// One object, an entry a line, ended by a line break.
std::string ListingForScripts(const PackListing& listing);

}  // namespace varneth::pack
