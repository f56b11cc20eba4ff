#pragma once
// A conversion holds an object for every cue (its times and text, and again its place in the SRT
// written): about a hundred bytes each, whatever the cue's own size. A file of tiny cues would
// cost many times its bytes, so besides the byte limit the cues are counted before a file is read,
// and a file with more cues than its size allows is written as it came.
#include <cstddef>
#include <string_view>

#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

// An honest subtitle spends over 64 bytes a cue (an SRT timing line alone takes 30, an ASS event
// line 50 before its text); below 20,000 cues (a few MB of cues at most) any file converts,
// however small its cues.
inline constexpr std::size_t kCuesAnyFileMayHold = 20'000;
inline constexpr std::size_t kLeastBytesPerCue = 64;

// At least as many as the cues the reader would take: timing lines ("-->") in SRT and WebVTT,
// lines in ASS. Counted in place, with no allocation.
std::size_t CountCuesAtMost(std::string_view utf8, CueFormat format);

[[nodiscard]] inline std::size_t CueBudget(std::size_t bytes) {
    return bytes / kLeastBytesPerCue > kCuesAnyFileMayHold ? bytes / kLeastBytesPerCue
                                                           : kCuesAnyFileMayHold;
}

}  // namespace varneth::pack
