#pragma once
// Entry names stored without the UTF-8 flag carry no word about their code page. One encoding is
// chosen for all of a pack's names together, since one tool wrote them all: a name alone is too
// short to tell GB18030 from Big5, but a whole pack of names is usually not.
#include <string>
#include <string_view>
#include <vector>

#include "pack/base/pack_entry.h"

namespace varneth::pack {

// The encoding of the names that are not valid UTF-8; Utf8 when every name is.
NamesEncoding DetectNamesEncoding(const std::vector<std::string>& rawNames);

// A name in UTF-8. Valid UTF-8 stays as it is (the UTF-8 flag, or a Unicode format); other names
// are decoded with `encoding`, and bytes it does not define become U+FFFD.
std::string DecodeName(std::string_view raw, NamesEncoding encoding);

}  // namespace varneth::pack
