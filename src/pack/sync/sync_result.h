#pragma once
// What a synchronisation found, as a value the tool prints and the window shows: the map, the fit
// before and after, and, when the fit is not good enough to write, why it was refused. A refused
// result still carries the map it found, so that a user who insists can have it applied.
#include <cstddef>
#include <string>
#include <string_view>

#include "pack/subtitle/time_map.h"

namespace varneth::pack {

enum class SyncRefusal {
    None,
    NoSpokenLines,  // the subtitle has only songs, captions and signs
    NoReference,    // the video has no speech to align to, or its text track no lines
    TooFewAnchors,  // too few of our lines are found word for word in the video's text track
    PoorFit,        // the best fit meets the video little better than chance: another episode?
    SmallGain,      // the fit gains too little over the timing as it is: already in time
};

struct SyncResult {
    TimeMap map;
    // Against speech: the share of the subtitle's spoken time that meets detected speech. Against
    // a text track: the share of anchors (lines found word for word) that agree within 250 ms.
    double scoreBefore = 0;
    double scoreAfter = 0;
    // Against speech: the share the same cues would meet at random, the video's speech density.
    double chance = 0;
    // Against speech: the share of the cues' starts within 80 ms of a detected onset of speech or
    // of a phrase, and the share a start at random would get. This is what tells a fit where the
    // cues follow each other without gaps, or the speech never pauses long.
    double startsBefore = 0;
    double startsAfter = 0;
    double startsChance = 0;
    std::size_t spokenCues = 0;  // cues in the fit
    std::size_t anchors = 0;     // text anchors, against a text track
    SyncRefusal refusal = SyncRefusal::None;

    [[nodiscard]] bool accepted() const { return refusal == SyncRefusal::None; }
};

// "the subtitle has no spoken lines to align", with the figures where they tell why.
std::string SyncRefusalText(const SyncResult& result);
// The refusal's name, as the tool's JSON gives it ("poor-fit"); empty for None.
std::string_view SyncRefusalName(SyncRefusal refusal);
// Why, in the user's words (Chinese, UTF-8); empty for None.
std::string_view SyncRefusalMessage(SyncRefusal refusal);
// "offset +1.250 s, 25:23.976, 1 split; fit 31% -> 92%, starts 3% -> 70%" (starts against speech).
std::string SyncSummary(const SyncResult& result);

}  // namespace varneth::pack
