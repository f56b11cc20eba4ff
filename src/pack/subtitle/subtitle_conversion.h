#pragma once
// What the pack window and the tool do to a subtitle on its way out: keep its format or write SRT,
// keep one language of a bilingual file, shift it, change its frame rate. One pure function over
// the decoded text; the result says what was written and why anything was not converted. A
// subtitle the model cannot hold (a bitmap, an idx) or a conversion that would leave nothing is
// written as it came, with a note: never an empty file reported as success.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/subtitle/bilingual_lines.h"
#include "pack/subtitle/subtitle_document.h"
#include "pack/subtitle/subtitle_timing.h"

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

    bool operator==(const SubtitleConversion&) const = default;
    // Dialogue-only is part of writing SRT: without SRT asked for, it changes nothing.
    [[nodiscard]] bool changesNothing() const {
        return format == SubtitleTarget::Keep && lines == LineChoice::Both && shiftMs == 0 && !fps;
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

struct ConvertedSubtitle {
    std::string text;                       // UTF-8
    CueFormat format = CueFormat::Unknown;  // of what is written
    std::vector<std::string> notes;         // for the user, in the program's words
    std::string dialogueNote;               // what dialogue-only did, also the last of `notes`
    bool changed = false;                   // false: `text` is the input as it came
};

ConvertedSubtitle ConvertSubtitle(std::string_view utf8, const SubtitleConversion& conversion);

}  // namespace varneth::pack
