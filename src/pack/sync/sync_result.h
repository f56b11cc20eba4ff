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
    NoSpokenLines,      // the subtitle has only songs, captions and signs
    NoReference,        // the video has no speech to align to, or its text track no lines
    TooFewAnchors,      // too few of our lines are found word for word in the video's text track
    PoorFit,            // the best fit meets the video little better than chance: another episode?
    SmallGain,          // the fit gains too little over the timing as it is: already in time
    TooLittleEvidence,  // against speech: too few cue boundaries meet the speech to be sure
    Unclear,            // against speech: the best map stands too little above the next best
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
    // Against speech: the chosen map's evidence (cue starts on phrase onsets, ends on phrase ends
    // and time on speech, above chance, in cue starts' worth), and the best rival map's: another
    // offset, another stretch, the timing as it is. How sure a map is, is how far it stands above.
    double evidence = 0;
    double rivalEvidence = 0;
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
// "offset +1.250 s, 25:23.976, 1 split; fit 31% -> 92%, starts 3% -> 70%" (starts against speech),
// and "; 4.2x the next map" where a rival was weighed.
std::string SyncSummary(const SyncResult& result);
// How far the chosen map stands above its best rival: 2 means twice its evidence. Large when no
// rival found any evidence.
double SyncClarity(const SyncResult& result);
// The map in the user's words: "提前 2.45 秒", "推后 0.50 秒，帧率 25→23.976，2 处分段".
std::string SyncMapMessage(const SyncResult& result);
// What a refused map would be, and that it is not sure: "最可能：提前 2.45 秒，把握不足". Empty
// where no map was found (no speech, no spoken lines) or the timing is kept as it is.
std::string SyncSuggestion(const SyncResult& result);

}  // namespace varneth::pack
