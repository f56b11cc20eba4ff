#pragma once
// Where a subtitle's times land on the user's video: a change of frame rate (the only stretch a
// release makes), an offset, and splits where the releases part (an ad break cut from one, a
// recap or a cold open only one has), each split with its own offset from a subtitle time on. A
// cue moves by the piece its start lies in, whole, so that a line never stretches across a split
// and the lines of one cue (a bilingual pair) stay together. Only the cue model is needed to apply
// it; finding it is the alignment's.
#include <cstdint>
#include <optional>
#include <vector>

#include "pack/subtitle/subtitle_document.h"
#include "pack/subtitle/subtitle_timing.h"

namespace varneth::pack {

struct TimeSplit {
    std::int64_t fromMs = 0;    // subtitle time, before the frame-rate change
    std::int64_t offsetMs = 0;  // replaces the map's offset from here on

    bool operator==(const TimeSplit&) const = default;
};

struct TimeMap {
    std::optional<FrameRateChange> frameRate;  // the stretch, when there is one
    std::int64_t offsetMs = 0;                 // later when positive
    std::vector<TimeSplit> splits;             // in order of fromMs

    bool operator==(const TimeMap&) const = default;
    [[nodiscard]] bool identity() const { return !frameRate && offsetMs == 0 && splits.empty(); }
};

// The stretch as a factor: 25 -> 23.976 is 1.0427; 1 without one.
double TimeMapScale(const TimeMap& map);
// The offset of the piece that subtitle time `ms` lies in.
std::int64_t TimeMapOffsetAt(const TimeMap& map, std::int64_t ms);
// Where a cue starting at `pieceMs` shows time `ms` of its own (its start or its end).
std::int64_t MapTime(const TimeMap& map, std::int64_t ms, std::int64_t pieceMs);

// Moves every cue (and an ASS file's karaoke lines) by the map. As a shift does: a cue that ends
// at or before zero goes, one that straddles zero starts at zero, one pushed past the formats'
// limit goes or ends at it. Returns how many cues went.
std::size_t ApplyTimeMap(SubtitleDocument& document, const TimeMap& map);

}  // namespace varneth::pack
