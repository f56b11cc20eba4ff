// A 5 MB ASS of 40,000 bilingual events written as SRT, beside ffmpeg converting the same file
// (`ffmpeg -i in.ass out.srt`, Debian's ffmpeg, a bench-only dependency) in the same run. Peak
// memory: ours is the rise of this process's peak RSS over the conversion (the kernel's peak is
// reset first), ffmpeg's the whole child's peak RSS; both are given against the file's size.
// Then the largest of the shared real files (an OP effect of 3.5 MB), decoded and converted with
// dialogue only and with everything kept, beside ffmpeg on the same file. Last, the whole way of
// a pack entry's text through extraction (bytes in, bytes out) for that file and a GBK SRT:
// written as SRT in its own encoding, shifted into UTF-8 with a mark, and written as GB18030.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pack/encoding/subtitle_text.h"
#include "pack/extract/entry_conversion.h"
#include "pack/subtitle/subtitle_conversion.h"
#include "process_memory.h"

extern char** environ;

namespace {

const std::string& AssFile() {
    static const std::string text = [] {
        std::string ass =
            "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 1920\r\nPlayResY: 1080\r\n\r\n"
            "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, "
            "Alignment, MarginV\r\nStyle: Default,Microsoft YaHei,60,&H00FFFFFF,0,0,2,20\r\n"
            "Style: Eng,Arial,40,&H00FFFFFF,0,0,2,20\r\n\r\n[Events]\r\nFormat: Layer, Start, "
            "End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
        const char* lines[] = {
            "{\\fad(200,200)}我们今天去公园散步，然后回家吃饭。\\N{\\fnArial\\fs40}We went for a "
            "walk in the park today, then home for dinner.",
            "这个问题很难回答，你觉得呢？\\N{\\i1}That's a hard question to answer, what do you "
            "think?{\\i0}",
            "{\\an8\\pos(960,80)\\bord3\\blur2}第一集 流浪地球\\NEpisode one: The Wandering Earth",
            "{\\k20}对{\\k25}不{\\k30}起，{\\k20}我{\\k25}来{\\k20}晚{\\k30}了\\N{\\k40}Sorry, "
            "{\\k30}I'm {\\k35}late",
            "{\\p1}m 0 0 l 1920 0 1920 120 0 120{\\p0}\\N你们准备好了吗？Are you ready?",
        };
        int event = 0;
        while (event < 40'000) {
            const int ms = event * 1500;
            char times[64];
            std::snprintf(times, sizeof times, "%d:%02d:%02d.%02d,%d:%02d:%02d.%02d",
                          ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000 / 10,
                          (ms + 1400) / 3'600'000, (ms + 1400) / 60'000 % 60,
                          (ms + 1400) / 1000 % 60, (ms + 1400) % 1000 / 10);
            ass += "Dialogue: 0,";
            ass += times;
            ass += ",Default,,0,0,0,,";
            ass += lines[event % 5];
            ass += "\r\n";
            ++event;
        }
        return ass;
    }();
    return text;
}

std::filesystem::path WrittenAssFile() {
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("varneth-bench-" + std::to_string(getpid()) + ".ass");
        std::ofstream(file, std::ios::binary) << AssFile();
        return file;
    }();
    return path;
}

void BM_AssToSrt(benchmark::State& state) {
    const std::string& ass = AssFile();
    const varneth::pack::SubtitleConversion toSrt{
        varneth::pack::SubtitleTarget::Srt, varneth::pack::LineChoice::Both, 0, {}};
    for (auto _ : state) {
        varneth::pack::ConvertedSubtitle srt = varneth::pack::ConvertSubtitle(ass, toSrt);
        benchmark::DoNotOptimize(srt.text.data());
    }
    // Peak memory of one more conversion: the kernel's peak RSS is reset ("5" to clear_refs).
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ProcessStatusKb("VmRSS:");
    {
        varneth::pack::ConvertedSubtitle srt = varneth::pack::ConvertSubtitle(ass, toSrt);
        benchmark::DoNotOptimize(srt.text.data());
        state.counters["srt_bytes"] = static_cast<double>(srt.text.size());
    }
    const long peak = ProcessStatusKb("VmHWM:");
    state.counters["peak_rise_x_file"] =
        static_cast<double>(peak - before) * 1024.0 / static_cast<double>(ass.size());
    state.counters["file_mb"] = static_cast<double>(ass.size()) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ass.size()));
}

const std::filesystem::path kLargestReal =
    std::filesystem::path(VARNETH_REAL_SUBTITLES) / "neko.llss2-op.JPSC.ass";

void BM_LargestRealFile(benchmark::State& state) {
    std::ifstream in(kLargestReal, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.empty()) {
        state.SkipWithError("no shared real subtitles");
        return;
    }
    varneth::pack::SubtitleConversion toSrt;
    toSrt.format = varneth::pack::SubtitleTarget::Srt;
    toSrt.dialogueOnly = state.range(0) != 0;
    std::size_t written = 0;
    for (auto _ : state) {
        const varneth::pack::DecodedSubtitle decoded = varneth::pack::DecodeSubtitle(bytes);
        varneth::pack::ConvertedSubtitle srt = varneth::pack::ConvertSubtitle(decoded.utf8, toSrt);
        benchmark::DoNotOptimize(srt.text.data());
        written = srt.text.size();
    }
    state.counters["srt_bytes"] = static_cast<double>(written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

std::string ReadReal(const char* name) {
    std::ifstream in(std::filesystem::path(VARNETH_REAL_SUBTITLES) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void BM_EntryConversion(benchmark::State& state) {
    using namespace varneth::pack;
    const std::string bytes =
        ReadReal(state.range(0) == 0 ? "neko.llss2-op.JPSC.ass" : "cn-en.himym-s01e05.gbk.srt");
    if (bytes.empty()) {
        state.SkipWithError("no shared real subtitles");
        return;
    }
    Conversion conversion;
    switch (state.range(1)) {
        case 0:
            conversion.subtitle.format = SubtitleTarget::Srt;
            break;
        case 1:
            conversion.subtitle.shiftMs = 1000;
            conversion.recode.encoding = TargetEncoding::Utf8Bom;
            break;
        default:
            conversion.subtitle.format = SubtitleTarget::Srt;
            conversion.recode.encoding = TargetEncoding::Gb18030;
            break;
    }
    std::size_t written = 0;
    for (auto _ : state) {
        const ConvertedEntry converted = ConvertEntryText(bytes, conversion, nullptr);
        benchmark::DoNotOptimize(converted.bytes.data());
        written = converted.bytes.size();
    }
    state.counters["written_bytes"] = static_cast<double>(written);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// ffmpeg converting `in` to SRT, timed from spawn to exit.
void RunFfmpeg(benchmark::State& state, const std::filesystem::path& in, std::size_t inBytes) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                      ("varneth-bench-" + std::to_string(getpid()) + ".srt");
    long peakKb = 0;
    for (auto _ : state) {
        const std::string inArg = in.string(), outArg = out.string();
        const char* argv[] = {"ffmpeg", "-nostdin",    "-loglevel",    "error", "-y",
                              "-i",     inArg.c_str(), outArg.c_str(), nullptr};
        pid_t pid = 0;
        const auto start = std::chrono::steady_clock::now();
        if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) !=
            0) {
            state.SkipWithError("ffmpeg not found (apt-get install ffmpeg)");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg failed");
            break;
        }
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_x_file"] =
        static_cast<double>(peakKb) * 1024.0 / static_cast<double>(inBytes);
    std::error_code ignored;
    state.counters["srt_bytes"] = static_cast<double>(std::filesystem::file_size(out, ignored));
    std::filesystem::remove(out, ignored);
}

void BM_FfmpegAssToSrt(benchmark::State& state) {
    RunFfmpeg(state, WrittenAssFile(), AssFile().size());
}

void BM_FfmpegLargestRealFile(benchmark::State& state) {
    std::error_code missing;
    const auto size = std::filesystem::file_size(kLargestReal, missing);
    if (missing) {
        state.SkipWithError("no shared real subtitles");
        return;
    }
    RunFfmpeg(state, kLargestReal, size);
}

BENCHMARK(BM_AssToSrt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegAssToSrt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestRealFile)
    ->ArgName("dialogue_only")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegLargestRealFile)->UseManualTime()->Unit(benchmark::kMillisecond);
// file: 0 the 3.5 MB ASS, 1 a GBK SRT; way: 0 SRT kept in its encoding, 1 shifted into UTF-8 with
// a mark, 2 SRT as GB18030.
BENCHMARK(BM_EntryConversion)
    ->ArgNames({"file", "way"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove(WrittenAssFile(), ignored);
    return 0;
}
