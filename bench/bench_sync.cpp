// Synchronisation without media reading: the speech detector's throughput on made speech over
// music and noise (samples a second, and how many times faster than the sound plays), and the
// alignment of a 45-minute episode's subtitle to its detected speech (timed for another release:
// 25 fps against 23.976 and 2 s late), with the rise of peak memory; then a 3-hour film's worth
// of the same speech, to show what grows with the length.
#include <benchmark/benchmark.h>

#include <string>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/sync/speech_alignment.h"
#include "pack/sync/speech_detector.h"
#include "process_memory.h"
#include "synthetic_episode.h"

namespace {

using varneth::pack::SpeechDetector;
using varneth::pack::testing::Episode;

const Episode& FortyFiveMinutes() {
    static const Episode episode = [] {
        varneth::pack::testing::EpisodeOptions options;
        options.lengthMs = 45 * 60 * 1000;
        options.language = "";
        options.seed = 45;
        return varneth::pack::testing::MakeEpisode(options);
    }();
    return episode;
}

std::vector<std::uint8_t> Detect(const std::vector<float>& samples) {
    SpeechDetector detector;
    // The decoder's chunks: 1,024 samples of AAC resampled, about 370 at 16 kHz.
    for (std::size_t at = 0; at < samples.size(); at += 370)
        detector.Push(std::span<const float>(samples).subspan(
            at, std::min<std::size_t>(370, samples.size() - at)));
    detector.Finish();
    return detector.TakeFrames();
}

// The subtitle of `episode` repeated `times` over, timed for 25 fps and 2 s late.
std::string Subtitle(const Episode& episode, int times) {
    std::string srt;
    int n = 0;
    const std::int64_t length = static_cast<std::int64_t>(episode.samples.size()) / 16;
    for (int r = 0; r < times; ++r)
        for (const auto& cue : episode.cues) {
            srt += std::to_string(++n) + "\n";
            varneth::pack::AppendSrtTime(srt, (cue.startMs + r * length) * 24000 / 25025 + 2000);
            srt += " --> ";
            varneth::pack::AppendSrtTime(srt, (cue.endMs + r * length) * 24000 / 25025 + 2000);
            srt += "\n" + cue.text + "\n\n";
        }
    return srt;
}

void BM_DetectSpeech(benchmark::State& state) {
    const std::vector<float>& samples = FortyFiveMinutes().samples;
    const std::vector<float> tenMinutes(samples.begin(), samples.begin() + 10 * 60 * 16000);
    for (auto _ : state)
        benchmark::DoNotOptimize(Detect(tenMinutes).data());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tenMinutes.size()));
    state.counters["x_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 600.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DetectSpeech)->Unit(benchmark::kMillisecond)->UseRealTime();

void Align(benchmark::State& state, int times) {
    const Episode& episode = FortyFiveMinutes();
    static const std::vector<std::uint8_t> once = Detect(episode.samples);
    std::vector<std::uint8_t> frames;
    for (int r = 0; r < times; ++r)
        frames.insert(frames.end(), once.begin(), once.end());
    const std::string srt = Subtitle(episode, times);
    const varneth::pack::SubtitleDocument document = varneth::pack::ReadSrt(srt);
    varneth::pack::SyncResult result;
    for (auto _ : state) {
        result = varneth::pack::AlignToSpeech(document, frames);
        benchmark::DoNotOptimize(result.scoreAfter);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ProcessStatusKb("VmRSS:");
    result = varneth::pack::AlignToSpeech(document, frames);
    state.counters["peak_rise_mb"] =
        static_cast<double>(ProcessStatusKb("VmHWM:") - before) / 1024.0;
    state.counters["cues"] = static_cast<double>(document.cues.size());
    state.counters["accepted"] = result.accepted() ? 1 : 0;
    state.counters["offset_ms"] = static_cast<double>(result.map.offsetMs);
    state.counters["stretched"] = result.map.frameRate ? 1 : 0;
}

void BM_Align45Minutes(benchmark::State& state) {
    Align(state, 1);
}
BENCHMARK(BM_Align45Minutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Align3Hours(benchmark::State& state) {
    Align(state, 4);
}
BENCHMARK(BM_Align3Hours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The detector's own memory does not grow with the sound: its peak rise over 45 minutes is its
// answer (one byte per 10 ms) and the fixed window.
void BM_DetectorMemory(benchmark::State& state) {
    const std::vector<float>& samples = FortyFiveMinutes().samples;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = ProcessStatusKb("VmRSS:");
        const std::vector<std::uint8_t> frames = Detect(samples);
        state.counters["peak_rise_kb"] = static_cast<double>(ProcessStatusKb("VmHWM:") - before);
        state.counters["answer_kb"] = static_cast<double>(frames.size()) / 1024.0;
    }
}
BENCHMARK(BM_DetectorMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
