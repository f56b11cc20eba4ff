// The font report of the largest shared real script (an OP effect of 3.5 MB, 19,000 layered
// events) beside reading its events alone, which the report does first; and the [Fonts] section
// of a real script (two fonts, 460 KB decoded) read with its bytes and written again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pack/encoding/subtitle_text.h"
#include "pack/fonts/embedded_fonts.h"
#include "pack/fonts/font_needs.h"
#include "pack/subtitle/subtitle_document.h"

namespace {

using namespace varneth::pack;

std::string RealText(const char* name) {
    std::ifstream in(std::filesystem::path(VARNETH_REAL_SUBTITLES) / name, std::ios::binary);
    return DecodeSubtitle(std::string(std::istreambuf_iterator<char>(in), {})).utf8;
}

const std::string& Largest() {
    static const std::string text = RealText("neko.llss2-op.JPSC.ass");
    return text;
}

void BM_ReadEventsOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAss(Largest()).cues.size());
    state.SetBytesProcessed(state.iterations() * std::int64_t(Largest().size()));
}
BENCHMARK(BM_ReadEventsOnly)->Unit(benchmark::kMillisecond);

void BM_FontNeeds(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAssFontNeeds(Largest()).families.size());
    state.SetBytesProcessed(state.iterations() * std::int64_t(Largest().size()));
}
BENCHMARK(BM_FontNeeds)->Unit(benchmark::kMillisecond);

void BM_EmbeddedFontsReadAndWritten(benchmark::State& state) {
    static const std::string script = RealText("pysubs2.attached-fonts.ass");
    for (auto _ : state) {
        const EmbeddedFonts fonts = ReadEmbeddedFonts(script, FontBytes::Keep);
        std::size_t written = 0;
        for (const EmbeddedFont& font : fonts.fonts)
            written += EncodeEmbeddedFont(font.fileName, font.bytes).size();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(script.size()));
}
BENCHMARK(BM_EmbeddedFontsReadAndWritten)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
