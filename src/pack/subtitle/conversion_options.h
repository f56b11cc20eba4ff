#pragma once
// What the user asks of a subtitle's conversion, as a value: the format, one language, a shift, a
// frame rate, dialogue only; and the words the command line writes for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pack/subtitle/bilingual_lines.h"
#include "pack/subtitle/subtitle_timing.h"
#include "pack/subtitle/time_map.h"

namespace varneth::pack {

enum class SubtitleTarget { Keep, Srt };

// "keep", "srt", as the command line writes them.
std::string_view SubtitleTargetName(SubtitleTarget target);
bool ParseSubtitleTarget(std::string_view name, SubtitleTarget& out);

struct SubtitleConversion {
    SubtitleTarget format = SubtitleTarget::Keep;
    LineChoice lines = LineChoice::Both;
    std::int64_t shiftMs = 0;  // later when positive
    std::optional<FrameRateChange> fps;
    // With SRT asked for: signs and effects out, a song as its lines, copies folded, overlaps
    // merged. On by default: an SRT is made for a TV that shows one plain cue at a time.
    bool dialogueOnly = true;
    // Where the subtitle's times land on the video, as synchronisation found it; applied before
    // the frame rate and the shift, which the user may still add on top. Never on the command
    // line: only a synchronisation makes one.
    TimeMap timeMap{};

    bool operator==(const SubtitleConversion&) const = default;
    // Dialogue-only is part of writing SRT: without SRT asked for, it changes nothing.
    [[nodiscard]] bool changesNothing() const {
        return format == SubtitleTarget::Keep && lines == LineChoice::Both && shiftMs == 0 &&
               !fps && timeMap.identity();
    }
};

// "-1500", "+250", "0": whole milliseconds, within 99:59:59.999 either way.
bool ParseShiftMs(std::string_view text, std::int64_t& out);
// "dialogue" or "all", as the command line writes what an SRT keeps.
std::string_view SubtitleContentName(bool dialogueOnly);
bool ParseSubtitleContent(std::string_view name, bool& dialogueOnly);
// The command-line words for the conversion, "--format srt --lines chinese --shift -1500
// --fps 25:23.976 --content all", leaving out what is the default; empty for no conversion.
std::string ConversionArguments(const SubtitleConversion& conversion);

}  // namespace varneth::pack
