#pragma once
// The video's side of a fit to speech, from the detector's frames: where speech is, and where
// phrases begin and end, each boundary spread over ±80 ms (1 at the frame, falling to 0). Where
// speech fills nearly all the time (a talk, a sitcom), how much cue time meets speech is the same
// for every offset; the boundaries are what carries the timing there. Each signal's mean is what
// a cue placed at random would meet, so that evidence is always counted above chance.
#include <cstdint>
#include <span>
#include <vector>

namespace varneth::pack {

inline constexpr int kBoundaryReach = 8;  // frames either way

struct SpeechEvidence {
    explicit SpeechEvidence(std::span<const std::uint8_t> detected);

    std::vector<float> mask;            // 1 where speech
    std::vector<float> onsets;          // speech or a phrase begins
    std::vector<float> ends;            // speech or a phrase ends, into a pause
    std::vector<std::int64_t> covered;  // speech frames before each frame
    std::int64_t frames = 0;
    std::int64_t speech = 0;
    double maskMean = 0, onsetMean = 0, endMean = 0;

    // Speech frames within [from, to).
    [[nodiscard]] std::int64_t Covered(std::int64_t from, std::int64_t to) const;
    [[nodiscard]] float OnsetAt(std::int64_t frame) const { return At(onsets, frame); }
    [[nodiscard]] float EndAt(std::int64_t frame) const { return At(ends, frame); }
    [[nodiscard]] bool Inside(std::int64_t frame) const { return frame >= 0 && frame < frames; }

  private:
    float At(const std::vector<float>& signal, std::int64_t frame) const {
        return Inside(frame) ? signal[static_cast<std::size_t>(frame)] : 0.0f;
    }
};

}  // namespace varneth::pack
