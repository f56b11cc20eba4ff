/*
 * Gives the frame-rate enum exact rational values and the names the tool parses. It moves a
 * document's cues either by a fixed shift or by the ratio between two rates. ScaleTime does the
 * scaling and rounding in integers. ShiftCues and ChangeFrameRate move every cue not already
 * dropped, then Settle clamps the result or drops the cue. Both return at once when there is
 * nothing to do, leaving timesEdited unset so the writers keep those lines as they were.
 */
#include "pack/subtitle/subtitle_timing.h"

#include <algorithm>

namespace varneth::pack {
namespace {

// A rate as an exact fraction of frames per second, so 23.976 is 24000/1001 and no rounded float
// enters the scaling.
struct Rational {
    std::int64_t numerator;
    std::int64_t denominator;
};

// The return after the switch only catches a value outside the enumerators.
Rational RateOf(FrameRate rate) {
    switch (rate) {
        case FrameRate::Film23976:
            return {24000, 1001};
        case FrameRate::Film24:
            return {24, 1};
        case FrameRate::Pal25:
            return {25, 1};
        case FrameRate::Ntsc2997:
            return {30000, 1001};
        case FrameRate::Ntsc30:
            return {30, 1};
    }
    return {24, 1};
}

// The rates ParseFrameRate tries, each enumerator once.
constexpr FrameRate kRates[] = {FrameRate::Film23976, FrameRate::Film24, FrameRate::Pal25,
                                FrameRate::Ntsc2997, FrameRate::Ntsc30};

// Times past the limit stay past it, so that the cue is left out; times below zero likewise.
void Settle(SubtitleCue& cue) {
    // The drop test runs before clamping, so a dropped cue keeps its moved times. Otherwise the
    // cue is clamped: a cue moved to -500..1500 becomes 0..1500. timesEdited is set even when
    // clamping changed nothing, because the caller already moved the times.
    if (cue.endMs <= 0 || cue.startMs > kMaxCueTimeMs) {
        cue.dropped = true;
        return;
    }
    cue.startMs = std::max<std::int64_t>(cue.startMs, 0);
    cue.endMs = std::min(cue.endMs, kMaxCueTimeMs);
    cue.timesEdited = true;
}

}  // namespace

std::string_view FrameRateName(FrameRate rate) {
    switch (rate) {
        case FrameRate::Film23976:
            return "23.976";
        case FrameRate::Film24:
            return "24";
        case FrameRate::Pal25:
            return "25";
        case FrameRate::Ntsc2997:
            return "29.97";
        case FrameRate::Ntsc30:
            return "30";
    }
    return "24";
}

// The name must match exactly: "23.98" or "25.0" fails, and on failure out is left untouched.
bool ParseFrameRate(std::string_view name, FrameRate& out) {
    for (FrameRate rate : kRates)
        if (name == FrameRateName(rate)) {
            out = rate;
            return true;
        }
    return false;
}

std::string FrameRateChangeText(const FrameRateChange& change) {
    return std::string(FrameRateName(change.from)) + ':' + std::string(FrameRateName(change.to));
}

// The text splits at its first colon, and out is written only when both sides parse. "25:23.976"
// gives from Pal25 to Film23976; "25" alone or "25:" fails.
bool ParseFrameRateChange(std::string_view text, FrameRateChange& out) {
    const std::size_t colon = text.find(':');
    FrameRateChange change;
    if (colon == std::string_view::npos || !ParseFrameRate(text.substr(0, colon), change.from) ||
        !ParseFrameRate(text.substr(colon + 1), change.to))
        return false;
    out = change;
    return true;
}

// Worked through for 25 to 23.976: the numerator is 25 * 1001 = 25025 and the denominator 1 *
// 24000 = 24000. 60000 ms times 25025 is 1501500000. Adding half the denominator (12000) and
// dividing by 24000 gives 62563, so the .5 rounds up. Negative times round by the same rule on
// their magnitude, away from zero.
std::int64_t ScaleTime(std::int64_t ms, const FrameRateChange& change) {
    // Frame n is at n / from seconds in the subtitle and at n / to seconds in the video: the time
    // scales by from / to. Integers all the way: 100 hours times 30000 * 1001 fits in 64 bits.
    const Rational from = RateOf(change.from);
    const Rational to = RateOf(change.to);
    const std::int64_t numerator = from.numerator * to.denominator;
    const std::int64_t denominator = from.denominator * to.numerator;
    const std::int64_t scaled = ms * numerator;
    const std::int64_t half = denominator / 2;
    return scaled >= 0 ? (scaled + half) / denominator : -((-scaled + half) / denominator);
}

// A zero shift returns before any cue is touched, so no cue is marked edited.
void ShiftCues(SubtitleDocument& document, std::int64_t shiftMs) {
    if (shiftMs == 0)
        return;
    for (SubtitleCue& cue : document.cues) {
        if (cue.dropped)
            continue;
        cue.startMs += shiftMs;
        cue.endMs += shiftMs;
        Settle(cue);
    }
}

void ChangeFrameRate(SubtitleDocument& document, const FrameRateChange& change) {
    if (change.from == change.to)
        return;
    for (SubtitleCue& cue : document.cues) {
        if (cue.dropped)
            continue;
        cue.startMs = ScaleTime(cue.startMs, change);
        cue.endMs = ScaleTime(cue.endMs, change);
        Settle(cue);
    }
}

}  // namespace varneth::pack
