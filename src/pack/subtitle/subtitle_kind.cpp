/*
 * Sorts entries by file extension into subtitles of any kind and the narrower set of text
 * subtitles a conversion reads.
 */
#include "pack/subtitle/subtitle_kind.h"

#include <cstddef>

#include "pack/base/name_parts.h"

namespace varneth::pack {

bool IsSubtitleName(std::string_view name) {
    return HasExtensionAmong(name, {"srt", "ass", "ssa", "vtt", "sub", "idx", "smi", "sup"});
}

bool IsConvertibleName(std::string_view path) {
    return HasExtensionAmong(path, {"srt", "ass", "ssa", "vtt", "smi", "sub"});
}

}  // namespace varneth::pack
