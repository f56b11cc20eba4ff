#pragma once
// Which 10 ms frames of a film's sound hold speech, for the alignment of a subtitle to it. The
// sound comes in as 16 kHz mono samples in chunks of any size, as the decoder hands them out; the
// detector keeps one analysis window and a few seconds of band minima, so its memory does not grow
// with the film, only its answer does: one byte per 10 ms, about 1 MB for three hours.
//
// How it decides, per frame (a 32 ms Hann window every 10 ms, a 512-point real FFT):
// - Band energies: six bands from 250 Hz to 4 kHz, where speech carries its formants.
// - An adaptive noise floor per band: the minimum of the band's smoothed energy over the last
//   3 s. Steady noise, hum and a held chord sit on their floor; speech rises above it.
// - Features, smoothed over about a quarter second: the rise above the floor, and the modulation
//   (how much the bands change from one 30 ms to the next). Speech changes its spectrum with
//   every syllable, four or five times a second; music holds a note, noise holds its level.
// - Speech when both are high and the frame is not near digital silence. Then gaps shorter than
//   200 ms are filled and runs shorter than 150 ms dropped, symmetrically, so that the detected
//   speech neither starts early nor ends late (a one-sided hangover would bias the alignment).
// - Where a phrase begins: 70 ms near the floor, then a rise well above it, unsmoothed; and where
//   one ends, the mirror of it. In a talk that never stops for 200 ms these are what tells one
//   line from the next.
// It needs not be perfect: the alignment uses the whole film, not any one frame.
#include <cstdint>
#include <span>
#include <vector>

#include "pack/base/speech_sample_rate.h"
#include "pack/sync/real_fft.h"

namespace varneth::pack {

inline constexpr int kSpeechFrameMs = 10;
inline constexpr int kSpeechFrameSamples = kSpeechSampleRate / 1000 * kSpeechFrameMs;

class SpeechDetector {
  public:
    SpeechDetector();

    // Samples in [-1, 1]; chunks of any size, the result does not depend on how they are cut.
    void Push(std::span<const float> samples);
    // The last frames, whose window reaches past the end of the sound (it counts as silence).
    void Finish();

    // One byte per 10 ms frame from the start: kSpeech where there is speech, kPhraseBegins where
    // a phrase begins after a pause (also one too short to end the speech around it). The last
    // 200 ms may still change until Finish.
    static constexpr std::uint8_t kSpeech = 1;
    static constexpr std::uint8_t kPhraseBegins = 2;
    // The first quiet frame where a phrase ends, into a pause of 70 ms or more.
    static constexpr std::uint8_t kPhraseEnds = 4;
    [[nodiscard]] const std::vector<std::uint8_t>& Frames() const { return frames_; }
    std::vector<std::uint8_t> TakeFrames() { return std::move(frames_); }

  private:
    static constexpr int kWindow = 512;
    static constexpr int kBands = 6;
    static constexpr int kFloorBlocks = 6;  // the floor's 3 s, in blocks of 50 frames
    static constexpr int kFloorBlockFrames = 50;
    static constexpr int kModulationLag = 3;  // 30 ms: past the windows' overlap

    static constexpr int kFeatureSpan = 31;  // the features' centred medians, ±150 ms

    void Take(const float* samples, std::size_t count);
    void AnalyseFrame();
    void DecideUpTo(std::int64_t lastFrame);
    [[nodiscard]] bool PhraseBegins(std::int64_t frame) const;
    [[nodiscard]] bool PhraseEnds(std::int64_t frame) const;
    void Decide(bool speech, bool phraseBegins, bool phraseEnds);
    void EndRun();

    RealFft fft_;
    std::vector<float> hann_;
    std::vector<float> ring_;  // the last kWindow samples; the oldest at ringAt_
    std::size_t ringAt_ = 0;
    std::int64_t taken_ = 0;   // samples taken into the ring, the end's padding included
    std::int64_t pushed_ = 0;  // samples of the sound itself
    std::vector<float> windowed_;
    std::vector<std::complex<float>> spectrum_;
    int bandFirst_[kBands] = {};
    int bandEnd_[kBands] = {};

    float smoothed_[kBands] = {};
    float history_[kModulationLag][kBands] = {};  // the last frames' band energies, in dB
    float blockMin_[kFloorBlocks][kBands] = {};
    int blockAt_ = 0;
    int blockFrames_ = 0;
    int blocksFilled_ = 0;
    std::int64_t analysed_ = 0;  // frames analysed

    struct Features {
        float rise = 0;        // dB above the floor, over the bands
        float modulation = 0;  // dB of change over 30 ms, over the bands
        float level = 0;       // dB above the floor, over the bands, unsmoothed
        bool audible = false;
    };
    Features features_[kFeatureSpan] = {};

    std::vector<std::uint8_t> frames_;  // decided frames
    std::int64_t lastSpeech_ = -1;      // the last frame decided as speech
    std::int64_t runStart_ = -1;        // where the run of speech through lastSpeech_ began
};

}  // namespace varneth::pack
