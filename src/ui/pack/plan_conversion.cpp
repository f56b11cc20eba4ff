#include "ui/pack/plan_conversion.h"

#include "pack/archive/nested_pack.h"
#include "pack/base/name_parts.h"

namespace varneth {

namespace {

// Only the formats the cue model reads become SRT; a .sub may be a VobSub bitmap.
bool WritesSrt(const pack::PlannedEntry& entry) {
    return entry.converted && entry.conversion.subtitle.format == pack::SubtitleTarget::Srt &&
           pack::HasExtensionAmong(entry.entry, {"ass", "ssa", "vtt"});
}

}  // namespace

std::string NamingPath(const pack::PlannedEntry& entry) {
    if (!WritesSrt(entry))
        return entry.entry;
    const std::size_t slash = entry.entry.rfind('/');
    const std::size_t dot = entry.entry.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? entry.entry.substr(0, dot) : entry.entry) + ".srt";
}

}  // namespace varneth
