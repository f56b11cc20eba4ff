#pragma once
// What kind of subtitle an entry is, from its name or its first bytes: a subtitle at all, text to
// convert. Whether bytes are a bitmap subtitle, only ever copied, is IsBitmapSubtitle
// (base/sniff_bytes.h).
#include <string_view>

namespace varneth::pack {

// True for the subtitle extensions srt, ass, ssa, vtt, sub, idx, smi and sup, in any case.
[[nodiscard]] bool IsSubtitleName(std::string_view name);

// Whether an entry of this name is text to convert: never an index file or a bitmap format.
[[nodiscard]] bool IsConvertibleName(std::string_view path);

}  // namespace varneth::pack
