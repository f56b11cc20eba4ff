/*
 * Builds synthetic 16 kHz episodes as back-to-back scenes of near silence, noise, chord music or
 * music with a drum, with recorded speech clips laid over most scenes and a truth cue for each
 * clip or captioned music scene. One Random, seeded from the options, makes every choice in a
 * fixed order, so a seed always yields the same samples and cues. Clips come from the clips.txt
 * index and are loaded once.
 */
#include "synthetic_episode.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace varneth::pack::testing {
namespace {

constexpr int kRate = 16000;
constexpr double kPi = std::numbers::pi;

// A sine from a table: the music of a few minutes takes a hundred million of them.
double Sine(double phase) {
    static const std::vector<float> table = [] {
        std::vector<float> t(4096);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float>(std::sin(2 * kPi * static_cast<double>(i) / 4096));
        return t;
    }();
    // Phase is in turns and only its fraction counts: -0.25 gives 0.75, index 3072. The mask keeps
    // the index within the 4096 entries.
    const double turns = phase - std::floor(phase);
    return table[static_cast<std::size_t>(turns * 4096) & 4095];
}

std::int64_t Ms(std::size_t samples) {
    // Both conversions truncate: Ms(24000) is 1500, Ms(15) is 0, Samples(15) is 240.
    return static_cast<std::int64_t>(samples) * 1000 / kRate;
}
std::size_t Samples(std::int64_t ms) {
    return static_cast<std::size_t>(ms * kRate / 1000);
}

enum class Scene { Quiet, Noise, Music, Beat };

// Chords of a few partials each, a new one every half to one and a half seconds.
void Music(std::vector<float>& out, std::size_t from, std::size_t to, float level, bool beat,
           Random& random) {
    std::size_t at = from;
    while (at < to) {
        const std::size_t length = Samples(static_cast<std::int64_t>(random.Uniform(500, 1500)));
        // Roots step by semitones over two octaves from 110 Hz; each chord note adds three
        // harmonics weighted 1, 1/2 and 1/3, and the sum is divided by 6 before the level.
        const double root = 110.0 * std::pow(2.0, random.Below(24) / 12.0);
        const double ratios[] = {1.0, 1.26, 1.5, 2.0};
        for (std::size_t i = at; i < std::min(to, at + length); ++i) {
            const double t = static_cast<double>(i - at) / kRate;
            // Ramps in and out over 20 ms at each end of the chord, measured on its full length
            // even where `to` cuts it short.
            const double fade =
                std::min(1.0, std::min(t, static_cast<double>(length) / kRate - t) * 50);
            double value = 0;
            for (double ratio : ratios)
                for (int harmonic = 1; harmonic <= 3; ++harmonic)
                    value += Sine(root * ratio * harmonic * t) / harmonic;
            out[i] += static_cast<float>(value * fade * level / 6);
        }
        at += length;
    }
    if (!beat)
        return;
    // A drum: a short burst of noise every half second.
    for (std::size_t hit = from; hit < to; hit += Samples(500))
        for (std::size_t i = hit; i < std::min(to, hit + Samples(60)); ++i) {
            // Hits every 8000 samples last 960 samples each and decay with a time constant of 240
            // samples.
            const double decay = std::exp(-static_cast<double>(i - hit) / Samples(15));
            out[i] += static_cast<float>(random.Uniform(-1, 1) * decay * level);
        }
}

void Noise(std::vector<float>& out, std::size_t from, std::size_t to, float level, Random& random) {
    double pink = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double white = random.Uniform(-1, 1);
        // A one-pole low-pass of the white noise, added to half of the white itself.
        pink = 0.97 * pink + 0.03 * white * 4;
        out[i] += static_cast<float>((0.5 * white + pink) * level);
    }
}

}  // namespace

void AddMusic(std::vector<float>& out, std::size_t from, std::size_t to, float level, bool beat,
              std::uint64_t seed) {
    // A Random of its own, so the result depends only on the seed and not on any earlier draws.
    Random random(seed);
    Music(out, from, to, level, beat, random);
}

void AddNoise(std::vector<float>& out, std::size_t from, std::size_t to, float level,
              std::uint64_t seed) {
    Random random(seed);
    Noise(out, from, to, level, random);
}

std::uint64_t Random::Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
}

double Random::Uniform(double low, double high) {
    // The top 53 bits over 2^53 give a fraction in [0, 1), so high itself is never returned.
    return low + (high - low) * static_cast<double>(Next() >> 11) / 9007199254740992.0;
}

int Random::Below(int n) {
    return static_cast<int>(Next() % static_cast<std::uint64_t>(n));
}

std::vector<float> ReadRawSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples;
    if (!in)
        return samples;
    in.seekg(0, std::ios::end);
    // Length in bytes over four: a 64002-byte file gives 16000 samples and the spare bytes are
    // ignored.
    samples.resize(static_cast<std::size_t>(in.tellg()) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
}

const std::vector<SpeechClip>& SpeechClips() {
    static const std::vector<SpeechClip> clips = [] {
        std::vector<SpeechClip> loaded;
        std::ifstream index(std::string(VARNETH_SYNC_MEDIA) + "/clips.txt");
        std::string row;
        while (std::getline(index, row)) {
            std::istringstream fields(row);
            SpeechClip clip;
            std::string file;
            std::getline(fields, file, '|');
            std::getline(fields, clip.language, '|');
            std::getline(fields, clip.line);
            clip.samples = ReadRawSamples(std::string(VARNETH_SYNC_MEDIA) + "/" + file);
            // Speech is where the magnitude passes 0.02; a clip with no such sample is left out.
            const auto loud = [](float s) { return std::abs(s) > 0.02f; };
            const auto first = std::find_if(clip.samples.begin(), clip.samples.end(), loud);
            const auto last = std::find_if(clip.samples.rbegin(), clip.samples.rend(), loud);
            if (first == clip.samples.end())
                continue;
            clip.speechStartMs = Ms(static_cast<std::size_t>(first - clip.samples.begin()));
            // rend minus last is one past the last loud sample: a last loud sample at 12799 gives
            // 12800 samples, 800 ms.
            clip.speechEndMs = Ms(static_cast<std::size_t>(clip.samples.rend() - last));
            loaded.push_back(std::move(clip));
        }
        return loaded;
    }();
    return clips;
}

Episode MakeEpisode(const EpisodeOptions& options) {
    Random random(options.seed);
    std::vector<const SpeechClip*> clips;
    // An empty language takes every clip; a speech scene needs at least one clip to draw from.
    for (const SpeechClip& clip : SpeechClips())
        if (options.language.empty() || clip.language == options.language)
            clips.push_back(&clip);

    Episode episode;
    const std::size_t total = Samples(options.lengthMs);
    episode.samples.assign(total, 0.0f);
    std::size_t at = Samples(2000);
    while (at < total) {
        // Scenes start after 2 s and last 15 to 45 s, cut at the total length; the quiet scene
        // ignores the drawn level.
        const auto scene = static_cast<Scene>(random.Below(4));
        const std::size_t end =
            std::min(total, at + Samples(static_cast<std::int64_t>(random.Uniform(15000, 45000))));
        const float level = static_cast<float>(random.Uniform(0.03, 0.12));
        switch (scene) {
            case Scene::Quiet:
                Noise(episode.samples, at, end, 0.001f, random);
                break;
            case Scene::Noise:
                Noise(episode.samples, at, end, level, random);
                break;
            case Scene::Music:
            case Scene::Beat:
                Music(episode.samples, at, end, level, scene == Scene::Beat, random);
                break;
        }
        // One scene in five is music alone, with its lyrics captioned.
        if ((scene == Scene::Music || scene == Scene::Beat) && random.Below(5) == 0) {
            // The caption runs from 500 ms after the scene starts to 500 ms before it ends, and no
            // speech is placed in such a scene.
            episode.cues.push_back({Ms(at) + 500, Ms(end) - 500, "♪ 音乐 ♪", false, Ms(at)});
            at = end;
            continue;
        }
        std::size_t place = at + Samples(static_cast<std::int64_t>(random.Uniform(300, 2000)));
        while (true) {
            const SpeechClip& clip =
                *clips[static_cast<std::size_t>(random.Below(static_cast<int>(clips.size())))];
            // The first drawn clip that would reach the scene end closes the scene's speech, so no
            // clip crosses into the next scene or past the samples.
            if (place + clip.samples.size() >= end)
                break;
            const float gain = static_cast<float>(random.Uniform(0.5, 1.0));
            for (std::size_t i = 0; i < clip.samples.size(); ++i)
                episode.samples[place + i] += clip.samples[i] * gain;
            // Each cue starts at the clip's speech onset and ends 300 ms after its speech ends.
            episode.cues.push_back({Ms(place) + clip.speechStartMs,
                                    Ms(place) + clip.speechEndMs + 300, clip.line, true,
                                    Ms(place) + clip.speechEndMs});
            place +=
                clip.samples.size() + Samples(static_cast<std::int64_t>(random.Uniform(200, 3000)));
        }
        at = end;
    }
    std::sort(episode.cues.begin(), episode.cues.end(),
              [](const TruthCue& a, const TruthCue& b) { return a.startMs < b.startMs; });
    return episode;
}

}  // namespace varneth::pack::testing
