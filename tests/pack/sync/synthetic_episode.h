#pragma once
// Test sound with speech at known times: espeak-ng's lines (made at build time) laid over
// silence, noise and music that the tests make, in scenes as a film has them, with the subtitle
// that the truth gives. Random but repeatable: one seed, one generator of our own, so that the
// same episode comes out on every system.
#include <cstdint>
#include <string>
#include <vector>

namespace varneth::pack::testing {

// Raw 32-bit float samples as the ffmpeg command writes them (f32le); empty when unreadable.
std::vector<float> ReadRawSamples(const std::string& path);

struct SpeechClip {
    std::vector<float> samples;                       // 16 kHz mono
    std::string language;                             // "en" or "zh"
    std::string line;                                 // the subtitle's line
    std::int64_t speechStartMs = 0, speechEndMs = 0;  // the voice within the clip
};
// The clips of the build's media folder, loaded once.
const std::vector<SpeechClip>& SpeechClips();

struct TruthCue {
    std::int64_t startMs = 0, endMs = 0;
    std::string text;
    bool speech = true;           // false: a song's lyrics or a caption over music
    std::int64_t voiceEndMs = 0;  // where the voice stops; the cue stays a little longer
};

struct Episode {
    std::vector<float> samples;
    std::vector<TruthCue> cues;  // in order of start
};

struct EpisodeOptions {
    std::int64_t lengthMs = 6 * 60 * 1000;
    std::uint32_t seed = 1;
    std::string language = "en";  // the clips it speaks: "en", "zh", or "" for both
};
Episode MakeEpisode(const EpisodeOptions& options);

// Backgrounds alone, added to `out` between two samples.
void AddMusic(std::vector<float>& out, std::size_t from, std::size_t to, float level, bool beat,
              std::uint64_t seed);
void AddNoise(std::vector<float>& out, std::size_t from, std::size_t to, float level,
              std::uint64_t seed);

// A small generator of our own: std's distributions differ between standard libraries.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    std::uint64_t Next();
    double Uniform(double low, double high);  // [low, high)
    int Below(int n);                         // [0, n)

  private:
    std::uint64_t state_;
};

}  // namespace varneth::pack::testing
