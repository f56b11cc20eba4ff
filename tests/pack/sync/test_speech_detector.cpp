// The speech detector on sound whose speech is known: espeak-ng's lines over silence, noise,
// chords and drums, and each of those alone. What the alignment needs of it: most of the voice
// found, little else taken for it, and the same answer however the decoder cuts its chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <span>

#include "pack/sync/speech_detector.h"
#include "synthetic_episode.h"

namespace varneth::pack {
namespace {

using testing::Episode;
using testing::EpisodeOptions;
using testing::MakeEpisode;

// Feeds the detector in pieces of `chunk` samples, the last one shorter, and then calls Finish so
// that the frame still open is counted; the tests below vary `chunk` to show that the cutting
// makes no difference.
std::vector<std::uint8_t> Detect(std::span<const float> samples, std::size_t chunk = 4000) {
    SpeechDetector detector;
    for (std::size_t at = 0; at < samples.size(); at += chunk)
        detector.Push(samples.subspan(at, std::min(chunk, samples.size() - at)));
    detector.Finish();
    return detector.TakeFrames();
}

// Both shares lie between 0 and 1, each counted over the detector's frames.
struct Agreement {
    double found = 0;  // share of the voice's frames detected
    double wrong = 0;  // share of the frames without voice detected
};

// The truth runs from a spoken cue's start to its voiceEndMs, not to its endMs, because the cue
// lingers after the voice stops. Frames are 10 ms long, so a voice from 1230 to 2345 ms marks
// frames 123 through 233. Marks past the detector's last frame are dropped.
Agreement Compare(const Episode& episode, const std::vector<std::uint8_t>& frames) {
    std::vector<std::uint8_t> voice(frames.size(), 0);
    for (const auto& cue : episode.cues)
        if (cue.speech)
            for (std::int64_t f = cue.startMs / 10; f < cue.voiceEndMs / 10; ++f)
                if (f < static_cast<std::int64_t>(voice.size()))
                    voice[static_cast<std::size_t>(f)] = 1;
    double voiced = 0, found = 0, unvoiced = 0, wrong = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        (voice[f] ? voiced : unvoiced) += 1;
        (voice[f] ? found : wrong) += frames[f] & SpeechDetector::kSpeech;
    }
    // The floor of 1 keeps an episode with no voice, or with voice throughout, from dividing by
    // zero; the share then comes out as 0.
    return {found / std::max(voiced, 1.0), wrong / std::max(unvoiced, 1.0)};
}

TEST(SpeechDetector, FindsTheVoiceOverEveryBackground) {
    struct Case {
        const char* language;
        std::uint32_t seed;
    };
    // An empty language mixes English and Mandarin clips, and each case uses its own seed.
    for (const Case c : {Case{"en", 1}, Case{"zh", 2}, Case{"", 3}}) {
        EpisodeOptions options;
        options.language = c.language;
        options.seed = c.seed;
        const Episode episode = MakeEpisode(options);
        const Agreement agreement = Compare(episode, Detect(episode.samples));
        std::printf("%s: %.1f%% of the voice found, %.1f%% of the rest taken for it\n",
                    c.language[0] ? c.language : "en+zh", agreement.found * 100,
                    agreement.wrong * 100);
        EXPECT_GT(agreement.found, 0.8) << c.language;
        EXPECT_LT(agreement.wrong, 0.1) << c.language;
    }
}

TEST(SpeechDetector, TakesNoBackgroundAloneForSpeech) {
    struct Case {
        const char* what;
        void (*make)(std::vector<float>&);
    };
    // Every case fills 60 s of sound that holds no speech, and fewer than 3% of its frames may be
    // taken for speech.
    const Case cases[] = {
        {"silence", [](std::vector<float>&) {}},
        {"faint noise",
         [](std::vector<float>& s) { testing::AddNoise(s, 0, s.size(), 0.001f, 1); }},
        {"loud noise", [](std::vector<float>& s) { testing::AddNoise(s, 0, s.size(), 0.3f, 2); }},
        {"chords",
         [](std::vector<float>& s) { testing::AddMusic(s, 0, s.size(), 0.2f, false, 3); }},
        {"chords and drums",
         [](std::vector<float>& s) { testing::AddMusic(s, 0, s.size(), 0.1f, true, 4); }},
        {"a broken decoder's NaN and infinities",
         [](std::vector<float>& s) {
             // Every third sample is broken: even indices get infinity and odd ones NaN, so
             // samples 0, 6, 12 get infinity and samples 3, 9, 15 get NaN.
             for (std::size_t i = 0; i < s.size(); i += 3)
                 s[i] = i % 2 ? std::numeric_limits<float>::quiet_NaN()
                              : std::numeric_limits<float>::infinity();
         }},
        {"chords in noise",
         [](std::vector<float>& s) {
             testing::AddMusic(s, 0, s.size(), 0.1f, false, 5);
             testing::AddNoise(s, 0, s.size(), 0.05f, 6);
         }},
    };
    for (const Case& c : cases) {
        std::vector<float> samples(60 * kSpeechSampleRate, 0.0f);
        c.make(samples);
        const std::vector<std::uint8_t> frames = Detect(samples);
        const auto speech =
            static_cast<double>(std::count_if(frames.begin(), frames.end(), [](std::uint8_t f) {
                return f & SpeechDetector::kSpeech;
            }));
        EXPECT_LT(speech / static_cast<double>(frames.size()), 0.03) << c.what;
    }
}

TEST(SpeechDetector, AnswersAlikeHoweverTheSoundIsCut) {
    EpisodeOptions options;
    options.lengthMs = 60 * 1000;
    const Episode episode = MakeEpisode(options);
    const std::vector<std::uint8_t> whole = Detect(episode.samples, episode.samples.size());
    // One frame per 10 ms begun: the last, partial one counts.
    EXPECT_EQ(whole.size(),
              (episode.samples.size() + kSpeechFrameSamples - 1) / kSpeechFrameSamples);
    // Frames are 160 samples long, so 159 and 161 fall just short of and just over a frame; 1 and
    // 44100 are the extremes.
    for (std::size_t chunk :
         {std::size_t{1}, std::size_t{159}, std::size_t{161}, std::size_t{44100}})
        EXPECT_EQ(Detect(episode.samples, chunk), whole) << chunk;
    // 160,007 samples make 1000 whole frames, and the 7 left over begin one more, which gives
    // 1001.
    const std::span<const float> odd(episode.samples.data(), 16000 * 10 + 7);
    EXPECT_EQ(Detect(odd, 1000).size(), std::size_t{1001});
    // Empty sound gives no frames at all.
    EXPECT_TRUE(Detect({}).empty());
}

}  // namespace
}  // namespace varneth::pack
