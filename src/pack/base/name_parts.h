#pragma once
// A name's parts: the last part of a path and its extension. Entry paths use '/' and sometimes
// '\\' between their parts; a name's extension is compared in any case.
#include <initializer_list>
#include <string_view>

namespace varneth::pack {

// The last part of a path ("inner.zip/a.srt" gives "a.srt"); separators at its end are passed over.
std::string_view LastPart(std::string_view path);

// Whether the last part of `path` ends in one of `extensions` (lower case, without the dot), in
// any case.
bool HasExtensionAmong(std::string_view path, std::initializer_list<std::string_view> extensions);

}  // namespace varneth::pack
