#include "pack/subtitle/time_map.h"

#include <algorithm>

namespace varneth::pack {
namespace {

// false when the cue no longer shows.
bool Move(SubtitleCue& cue, const TimeMap& map) {
    const std::int64_t piece = cue.startMs;
    cue.startMs = MapTime(map, cue.startMs, piece);
    cue.endMs = MapTime(map, cue.endMs, piece);
    cue.timesEdited = true;
    if (cue.endMs <= 0 || cue.startMs > kMaxCueTimeMs)
        return false;
    cue.startMs = std::max<std::int64_t>(cue.startMs, 0);
    cue.endMs = std::min(cue.endMs, kMaxCueTimeMs);
    return true;
}

}  // namespace

double TimeMapScale(const TimeMap& map) {
    if (!map.frameRate)
        return 1.0;
    // The factor ScaleTime applies, from its exact integer form.
    constexpr std::int64_t kProbe = 1'000'000'000;
    return static_cast<double>(ScaleTime(kProbe, *map.frameRate)) / static_cast<double>(kProbe);
}

std::int64_t TimeMapOffsetAt(const TimeMap& map, std::int64_t ms) {
    std::int64_t offset = map.offsetMs;
    for (const TimeSplit& split : map.splits) {
        if (split.fromMs > ms)
            break;
        offset = split.offsetMs;
    }
    return offset;
}

std::int64_t MapTime(const TimeMap& map, std::int64_t ms, std::int64_t pieceMs) {
    const std::int64_t scaled = map.frameRate ? ScaleTime(ms, *map.frameRate) : ms;
    // Far beyond any cue's limit either way; clamped so that the sum cannot overflow.
    constexpr std::int64_t kFar = 1'000'000'000'000;
    return std::clamp(scaled, -kFar, kFar) + std::clamp(TimeMapOffsetAt(map, pieceMs), -kFar, kFar);
}

std::size_t ApplyTimeMap(SubtitleDocument& document, const TimeMap& map) {
    if (map.identity())
        return 0;
    std::size_t gone = 0;
    for (SubtitleCue& cue : document.cues) {
        if (cue.dropped)
            continue;
        if (!Move(cue, map)) {
            cue.dropped = true;
            ++gone;
        }
    }
    // Karaoke lines are never written, but the song's cues are made from them later.
    std::erase_if(document.karaokeLines, [&](SubtitleCue& line) { return !Move(line, map); });
    return gone;
}

}  // namespace varneth::pack
