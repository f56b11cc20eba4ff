#pragma once
// What kind of subtitle an entry is, from its name or its first bytes: a subtitle at all, text to
// convert, or a bitmap that is only ever copied.
#include <string_view>

namespace varneth::pack {

// True for the subtitle extensions srt, ass, ssa, vtt, sub, idx, smi and sup, in any case.
[[nodiscard]] bool IsSubtitleName(std::string_view name);

// True when the first bytes of an entry are a bitmap subtitle (a VobSub MPEG program stream, a
// PGS stream) or other binary data, never to be rewritten as text.
[[nodiscard]] bool IsBinarySubtitle(std::string_view head);
// Whether an entry of this name is text to convert: never an index file or a bitmap format.
[[nodiscard]] bool IsConvertibleName(std::string_view path);

}  // namespace varneth::pack
