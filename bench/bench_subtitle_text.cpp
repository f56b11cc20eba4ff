// A 5 MB GB18030 subtitle decoded and written out as UTF-8, beside one bare iconv call and one bare
// ICU conversion on the same bytes in the same run: the library converts through ICU, and
// detection and the replacement loop should cost little beyond it.
// DecodeSubtitle adds the script count the preview shows; the language guess reads the same text.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <string>

#include "pack/encoding/subtitle_text.h"
#include "pack/naming/video_naming.h"

namespace {

// About 5 MB of SRT cues: numbers and times in ASCII, a line of Chinese dialogue each.
const std::string& Gb18030Subtitle() {
    static const std::string bytes = [] {
        const char* lines[] = {
            "我们今天去公园散步，然后回家吃饭。",
            "这个问题很难回答，你觉得呢？",
            "他说明天会下雨，记得带伞。",
            "对不起，我来晚了，路上堵车。",
            "你们准备好了吗？我们马上出发。",
            "这是我见过的最美丽的风景。",
            "{\\an8}第一集 流浪地球 The Wandering Earth",
        };
        std::string utf8;
        for (int cue = 1; utf8.size() < 6 * 1024 * 1024; ++cue) {
            utf8 += std::to_string(cue) + "\r\n00:12:34,567 --> 00:12:36,789\r\n";
            utf8 += lines[cue % 7];
            utf8 += "\r\n\r\n";
        }
        std::string gb(utf8.size(), '\0');
        iconv_t cd = iconv_open("GB18030", "UTF-8");
        char* in = utf8.data();
        size_t inLeft = utf8.size();
        char* out = gb.data();
        size_t outLeft = gb.size();
        iconv(cd, &in, &inLeft, &out, &outLeft);
        iconv_close(cd);
        gb.resize(gb.size() - outLeft);
        gb.resize(5 * 1024 * 1024);  // may cut a character: the decoder replaces the tail
        return gb;
    }();
    return bytes;
}

void BM_BareIconv(benchmark::State& state) {
    const std::string& gb = Gb18030Subtitle();
    std::string out(gb.size() * 3 / 2 + 16, '\0');
    for (auto _ : state) {
        iconv_t cd = iconv_open("UTF-8", "GB18030");
        char* in = const_cast<char*>(gb.data());
        size_t inLeft = gb.size();
        char* outPtr = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &outPtr, &outLeft);  // stops at a cut character at the end
        iconv_close(cd);
        if (inLeft > 4) {
            state.SkipWithError("iconv stopped early");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gb.size()));
}

void BM_BareIcu(benchmark::State& state) {
    const std::string& gb = Gb18030Subtitle();
    std::string out(gb.size() * 3 / 2 + 16, '\0');
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_convert("UTF-8", "GB18030", out.data(), static_cast<int32_t>(out.size()),
                         gb.data(), static_cast<int32_t>(gb.size()), &status);
        if (U_FAILURE(status)) {
            state.SkipWithError("ICU failed");
            break;
        }
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gb.size()));
}

void BM_RecodeToUtf8(benchmark::State& state) {
    const std::string& gb = Gb18030Subtitle();
    const varneth::pack::RecodeOptions options{
        varneth::pack::TargetEncoding::Utf8, varneth::pack::ScriptChange::Keep, {}};
    for (auto _ : state) {
        varneth::pack::RecodedSubtitle recoded = varneth::pack::RecodeSubtitle(gb, options);
        benchmark::DoNotOptimize(recoded.bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gb.size()));
}

void BM_DecodeSubtitle(benchmark::State& state) {
    const std::string& gb = Gb18030Subtitle();
    for (auto _ : state) {
        varneth::pack::DecodedSubtitle decoded = varneth::pack::DecodeSubtitle(gb);
        if (decoded.encoding != varneth::pack::TextEncoding::Gb18030) {
            state.SkipWithError("not detected as GB18030");
            break;
        }
        benchmark::DoNotOptimize(decoded.utf8.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gb.size()));
}

// The language guess from the text alone, on the decoded 5 MB: the pack window runs it per entry.
void BM_GuessLanguageFromText(benchmark::State& state) {
    const std::string utf8 = varneth::pack::DecodeSubtitle(Gb18030Subtitle()).utf8;
    for (auto _ : state) {
        const varneth::pack::LanguageTag tag = varneth::pack::GuessLanguage("Movie.srt", utf8);
        benchmark::DoNotOptimize(tag);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}

BENCHMARK(BM_BareIconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIcu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecodeToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSubtitle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuessLanguageFromText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
