#pragma once
// Moving a subtitle in time: a fixed shift for a release that starts earlier or later, and a
// frame-rate change for one timed against a video of another rate (PAL 25 against film 23.976).
// Times scale by the exact ratio of the rates (23.976 is 24000/1001), rounded to the millisecond.
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {

enum class FrameRate { Film23976, Film24, Pal25, Ntsc2997, Ntsc30 };

// "23.976", "24", "25", "29.97", "30".
std::string_view FrameRateName(FrameRate rate);
bool ParseFrameRate(std::string_view name, FrameRate& out);

// The subtitle was timed for `from`; the video plays at `to`.
struct FrameRateChange {
    FrameRate from = FrameRate::Film23976;
    FrameRate to = FrameRate::Film23976;

    bool operator==(const FrameRateChange&) const = default;
};

// "25:23.976" and back.
std::string FrameRateChangeText(const FrameRateChange& change);
bool ParseFrameRateChange(std::string_view text, FrameRateChange& out);

// The time a frame shown at `ms` for `from` is shown at for `to`, to the nearest millisecond.
std::int64_t ScaleTime(std::int64_t ms, const FrameRateChange& change);

// A cue that ends at or before zero goes; one that straddles zero starts at zero; one pushed past
// the limit of the formats goes, or ends at the limit.
void ShiftCues(SubtitleDocument& document, std::int64_t shiftMs);
void ChangeFrameRate(SubtitleDocument& document, const FrameRateChange& change);

}  // namespace varneth::pack
