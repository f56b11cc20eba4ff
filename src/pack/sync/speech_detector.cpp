#include "pack/sync/speech_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varneth::pack {
namespace {

// The window of frame k is centred on the frame's middle, samples [160k - 176, 160k + 336): the
// frame is analysed once the sample before 160k + 336 is in.
constexpr int kWindowEnd = 512 / 2 + kSpeechFrameSamples / 2;

constexpr float kBandEdgesHz[] = {250, 400, 630, 1000, 1600, 2500, 4000};

constexpr float kSilentDb = -120;
// Below this the frame is digital silence or a fade, whatever its shape (full scale is 0 dB).
constexpr float kAudibleDb = -55;
// Speech rises this far above its bands' floor...
constexpr float kRiseDb = 6;
// ...and changes its bands by this much every 30 ms, on average over a fifth of a second.
constexpr float kModulationDb = 2.5;
// A phrase begins after 70 ms this quiet (dB above the floor), then rises this much more within
// 80 ms: a stop consonant's closure is shorter, and rises less.
constexpr float kQuietDb = 6;
constexpr float kPhraseRiseDb = 10;
constexpr std::int64_t kQuietFrames = 7;
constexpr std::int64_t kLoudFrames = 8;
// Pauses between words and phrases are shorter than this; they stay speech.
constexpr std::int64_t kGapFrames = 20;
// Clicks, a door, one note's attack: shorter than a syllable.
constexpr std::int64_t kMinRunFrames = 15;

float Db(float power) {
    return power > 1e-12f ? 10.0f * std::log10(power) : kSilentDb;
}

}  // namespace

SpeechDetector::SpeechDetector()
    : fft_(kWindow),
      hann_(kWindow),
      ring_(kWindow, 0.0f),
      windowed_(kWindow),
      spectrum_(kWindow / 2 + 1) {
    for (int i = 0; i < kWindow; ++i)
        hann_[i] = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * (i + 0.5f) / kWindow);
    const float binHz = static_cast<float>(kSpeechSampleRate) / kWindow;
    for (int b = 0; b < kBands; ++b) {
        bandFirst_[b] = static_cast<int>(std::lround(kBandEdgesHz[b] / binHz));
        bandEnd_[b] = static_cast<int>(std::lround(kBandEdgesHz[b + 1] / binHz));
    }
    for (auto& block : blockMin_)
        std::fill(std::begin(block), std::end(block), -kSilentDb);
    for (auto& frame : history_)
        std::fill(std::begin(frame), std::end(frame), kSilentDb);
    std::fill(std::begin(smoothed_), std::end(smoothed_), kSilentDb);
}

void SpeechDetector::Push(std::span<const float> samples) {
    pushed_ += static_cast<std::int64_t>(samples.size());
    Take(samples.data(), samples.size());
}

void SpeechDetector::Finish() {
    const std::int64_t frames = (pushed_ + kSpeechFrameSamples - 1) / kSpeechFrameSamples;
    const float zeros[kSpeechFrameSamples] = {};
    while (analysed_ < frames)
        Take(zeros, kSpeechFrameSamples);
    DecideUpTo(frames - 1);
    frames_.resize(static_cast<std::size_t>(frames));
    EndRun();
}

void SpeechDetector::Take(const float* samples, std::size_t count) {
    while (count > 0) {
        const std::int64_t due = analysed_ * kSpeechFrameSamples + kWindowEnd;
        const auto want = static_cast<std::size_t>(std::max<std::int64_t>(due - taken_, 0));
        const std::size_t n = std::min(count, want);
        for (std::size_t i = 0; i < n; ++i) {
            // A broken decoder's NaN or infinity is silence, not a poisoned spectrum.
            ring_[ringAt_] = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
            ringAt_ = (ringAt_ + 1) % kWindow;
        }
        taken_ += static_cast<std::int64_t>(n);
        samples += n;
        count -= n;
        if (taken_ == due)
            AnalyseFrame();
    }
}

void SpeechDetector::AnalyseFrame() {
    for (int i = 0; i < kWindow; ++i)
        windowed_[i] = ring_[(ringAt_ + i) % kWindow] * hann_[i];
    fft_.Forward(windowed_.data(), spectrum_.data());

    // A full-scale sine gives a bin of (window sum / 2)^2; the bands are measured against it.
    constexpr float kScale = 4.0f / (kWindow / 2.0f * kWindow / 2.0f);
    float total = 0;
    float bands[kBands];
    for (int b = 0; b < kBands; ++b) {
        float power = 0;
        for (int k = bandFirst_[b]; k < bandEnd_[b]; ++k)
            power += std::norm(spectrum_[k]);
        total += power * kScale;
        bands[b] = Db(power * kScale);
    }

    Features& f = features_[analysed_ % kFeatureSpan];
    f = {};
    f.audible = Db(total) > kAudibleDb;
    const float(&before)[kBands] = history_[analysed_ % kModulationLag];
    for (int b = 0; b < kBands; ++b) {
        smoothed_[b] += 0.3f * (bands[b] - smoothed_[b]);
        float& block = blockMin_[blockAt_][b];
        block = std::min(block, smoothed_[b]);
        float floor = block;
        for (int k = 0; k < blocksFilled_; ++k)
            floor = std::min(floor, blockMin_[k][b]);
        f.rise += std::max(0.0f, smoothed_[b] - floor);
        f.level += std::max(0.0f, bands[b] - floor);
        // A band that was silent 30 ms ago counts from the floor, not from -120 dB.
        f.modulation += std::min(std::abs(bands[b] - std::max(before[b], floor)), 30.0f);
    }
    f.rise /= kBands;
    f.level /= kBands;
    f.modulation /= kBands;
    std::copy(std::begin(bands), std::end(bands), history_[analysed_ % kModulationLag]);
    if (++blockFrames_ == kFloorBlockFrames) {
        blockFrames_ = 0;
        blocksFilled_ = std::max(blocksFilled_, blockAt_ + 1);
        blockAt_ = (blockAt_ + 1) % kFloorBlocks;
        std::fill(std::begin(blockMin_[blockAt_]), std::end(blockMin_[blockAt_]), -kSilentDb);
    }
    ++analysed_;
    DecideUpTo(analysed_ - 1 - kFeatureSpan / 2);
}

void SpeechDetector::DecideUpTo(std::int64_t lastFrame) {
    // A frame is decided on the features around it, centred: smoothing only backwards would
    // detect every onset late.
    while (static_cast<std::int64_t>(frames_.size()) <= lastFrame) {
        const auto k = static_cast<std::int64_t>(frames_.size());
        const std::int64_t from = std::max<std::int64_t>(0, k - kFeatureSpan / 2);
        const std::int64_t to = std::min(analysed_ - 1, k + kFeatureSpan / 2);
        float rise[kFeatureSpan], modulation[kFeatureSpan];
        int count = 0;
        for (std::int64_t j = from; j <= to; ++j, ++count) {
            rise[count] = features_[j % kFeatureSpan].rise;
            modulation[count] = features_[j % kFeatureSpan].modulation;
        }
        // Medians: a drum's hit or a chord's attack is a few frames of great change, speech
        // changes through most of its frames.
        std::nth_element(rise, rise + count / 2, rise + count);
        std::nth_element(modulation, modulation + count / 2, modulation + count);
        Decide(features_[k % kFeatureSpan].audible && rise[count / 2] > kRiseDb &&
                   modulation[count / 2] > kModulationDb,
               PhraseBegins(k), PhraseEnds(k));
    }
}

bool SpeechDetector::PhraseBegins(std::int64_t k) const {
    // The first frame above the quiet after 70 ms of it, rising well above it within 80 ms: a
    // phrase begins, even where the pause before it is too short to end the speech around it.
    // Unsmoothed, so that it is found to the frame.
    if (k + kLoudFrames > analysed_ || k < kQuietFrames)
        return false;
    const auto level = [&](std::int64_t j) { return features_[j % kFeatureSpan].level; };
    if (level(k) < kQuietDb)
        return false;
    for (std::int64_t j = k - kQuietFrames; j < k; ++j)
        if (level(j) >= kQuietDb)
            return false;
    for (std::int64_t j = k; j < k + kLoudFrames; ++j)
        if (level(j) >= kQuietDb + kPhraseRiseDb)
            return true;
    return false;
}

bool SpeechDetector::PhraseEnds(std::int64_t k) const {
    // The mirror of a beginning: the first frame of 70 ms of quiet after a loud stretch. The
    // features reach 150 ms past the frame being decided, so the quiet after it is known.
    if (k < kLoudFrames || k + kQuietFrames > analysed_)
        return false;
    const auto level = [&](std::int64_t j) { return features_[j % kFeatureSpan].level; };
    if (level(k - 1) < kQuietDb)
        return false;
    for (std::int64_t j = k; j < k + kQuietFrames; ++j)
        if (level(j) >= kQuietDb)
            return false;
    for (std::int64_t j = k - kLoudFrames; j < k; ++j)
        if (level(j) >= kQuietDb + kPhraseRiseDb)
            return true;
    return false;
}

void SpeechDetector::Decide(bool speech, bool phraseBegins, bool phraseEnds) {
    const auto k = static_cast<std::int64_t>(frames_.size());
    frames_.push_back(static_cast<std::uint8_t>((phraseBegins ? kPhraseBegins : 0) |
                                                (phraseEnds ? kPhraseEnds : 0)));
    if (!speech) {
        if (lastSpeech_ >= 0 && k - lastSpeech_ == kGapFrames + 1)
            EndRun();
        return;
    }
    if (lastSpeech_ >= 0 && k - lastSpeech_ <= kGapFrames + 1 && runStart_ >= 0) {
        for (auto frame = frames_.begin() + lastSpeech_ + 1; frame != frames_.end(); ++frame)
            *frame |= kSpeech;
    } else {
        runStart_ = k;
        frames_.back() |= kSpeech;
    }
    lastSpeech_ = k;
}

void SpeechDetector::EndRun() {
    if (runStart_ >= 0 && lastSpeech_ - runStart_ + 1 < kMinRunFrames)
        for (std::int64_t j = runStart_; j <= lastSpeech_; ++j)
            frames_[static_cast<std::size_t>(j)] &= ~kSpeech;
    runStart_ = -1;
}

}  // namespace varneth::pack
