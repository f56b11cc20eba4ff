/*
 * Turns the detector's bytes into per-frame evidence: a 0/1 speech mask, a running count of speech
 * frames, and two boundary signals in which each onset or end is spread as a triangle. The
 * constructor walks the frames once, filling all of them, then takes each signal's mean. Covered
 * answers range queries from the running count in constant time.
 */
#include "pack/sync/speech_evidence.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "pack/sync/speech_detector.h"

namespace varneth::pack {
namespace {

void Spread(std::vector<float>& signal, std::int64_t at) {
    const auto frames = static_cast<std::int64_t>(signal.size());
    for (int d = -kBoundaryReach; d <= kBoundaryReach; ++d)
        if (at + d >= 0 && at + d < frames) {
            float& value = signal[static_cast<std::size_t>(at + d)];
            // Taking the maximum keeps overlapping boundaries from adding up. With a reach of 8,
            // the value is 1 at the mark and 1 - 8/9 ≈ 0.11 at ±8 frames.
            value = std::max(value, 1.0f - static_cast<float>(std::abs(d)) / (kBoundaryReach + 1));
        }
}

double Mean(const std::vector<float>& signal) {
    // An empty signal gives 0 rather than dividing by zero.
    return signal.empty() ? 0.0
                          : std::accumulate(signal.begin(), signal.end(), 0.0) /
                                static_cast<double>(signal.size());
}

}  // namespace

SpeechEvidence::SpeechEvidence(std::span<const std::uint8_t> detected)
    : mask(detected.size()),
      onsets(detected.size()),
      ends(detected.size()),
      covered(detected.size() + 1),
      frames(static_cast<std::int64_t>(detected.size())) {
    const auto speechAt = [&](std::int64_t t) {
        return t >= 0 && t < frames &&
               (detected[static_cast<std::size_t>(t)] & SpeechDetector::kSpeech) != 0;
    };
    // A phrase mark counts where speech is near it: a mark in music or noise is no phrase.
    const auto speechNear = [&](std::int64_t t) {
        for (std::int64_t j = t - kBoundaryReach; j <= t + kBoundaryReach; ++j)
            if (speechAt(j))
                return true;
        return false;
    };
    for (std::int64_t t = 0; t < frames; ++t) {
        const std::uint8_t flags = detected[static_cast<std::size_t>(t)];
        mask[static_cast<std::size_t>(t)] = speechAt(t) ? 1.0f : 0.0f;
        // The count has frames + 1 entries, so entry t + 1 holds the speech frames in [0, t] and
        // entry 0 stays 0.
        covered[static_cast<std::size_t>(t) + 1] =
            covered[static_cast<std::size_t>(t)] + (speechAt(t) ? 1 : 0);
        // Since speechAt(-1) is false, speech at frame 0 counts as an onset. Speech that runs to
        // the last frame gets no end.
        if ((speechAt(t) && !speechAt(t - 1)) ||
            ((flags & SpeechDetector::kPhraseBegins) && speechNear(t)))
            Spread(onsets, t);
        if ((!speechAt(t) && speechAt(t - 1)) ||
            ((flags & SpeechDetector::kPhraseEnds) && speechNear(t)))
            Spread(ends, t);
    }
    speech = covered.back();
    maskMean = Mean(mask);
    onsetMean = Mean(onsets);
    endMean = Mean(ends);
}

std::int64_t SpeechEvidence::Covered(std::int64_t from, std::int64_t to) const {
    // Clamping lets a cue partly outside the video count only its inside part. For example, from =
    // -5 and to = 3 gives covered[3] - covered[0].
    from = std::clamp<std::int64_t>(from, 0, frames);
    to = std::clamp<std::int64_t>(to, 0, frames);
    return to > from
               ? covered[static_cast<std::size_t>(to)] - covered[static_cast<std::size_t>(from)]
               : 0;
}

}  // namespace varneth::pack
