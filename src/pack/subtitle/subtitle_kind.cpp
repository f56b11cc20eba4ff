#include "pack/subtitle/subtitle_kind.h"

#include <cstddef>

#include "pack/base/name_parts.h"

namespace varneth::pack {

bool IsSubtitleName(std::string_view name) {
    return HasExtensionAmong(name, {"srt", "ass", "ssa", "vtt", "sub", "idx", "smi", "sup"});
}

bool IsBinarySubtitle(std::string_view head) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    // VobSub: an MPEG program stream, which opens with a pack header (or a bare PES start).
    if (head.size() >= 4 && byte(0) == 0 && byte(1) == 0 && byte(2) == 1 &&
        (byte(3) == 0xBA || byte(3) == 0xBD || byte(3) == 0xB3)) {
        return true;
    }
    // PGS: segments of "PG", two time stamps and a segment type.
    if (head.size() >= 11 && head.substr(0, 2) == "PG") {
        const unsigned char type = byte(10);
        return type == 0x14 || type == 0x15 || type == 0x16 || type == 0x17 || type == 0x80;
    }
    return false;
}

bool IsConvertibleName(std::string_view path) {
    return HasExtensionAmong(path, {"srt", "ass", "ssa", "vtt", "smi", "sub"});
}

}  // namespace varneth::pack
