#pragma once
// A pack's index (its listing) and one language guess per entry as JSON, whole: every field the
// window plans from, nested packs' errors included. varneth-pack writes it in a capped child
// process, so that the window never lists a pack or reads an entry's text itself. Reading never
// throws; a text that is not a whole index is refused.
#include <string>
#include <string_view>
#include <vector>

#include "pack/base/pack_entry.h"
#include "pack/naming/video_naming.h"

namespace varneth::pack {

std::string IndexToJson(const PackListing& listing, const std::vector<LanguageTag>& languages);
bool IndexFromJson(std::string_view text, PackListing& listing,
                   std::vector<LanguageTag>& languages);

}  // namespace varneth::pack
