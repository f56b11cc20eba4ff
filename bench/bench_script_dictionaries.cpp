// Simplified to traditional over some 5 MB of subtitle text, through OpenCC and through our
// DictionaryConverter (the Windows side) in the same run, and what loading our dictionaries costs:
// Windows should convert in about OpenCC's time and load once without a visible pause.
#include <benchmark/benchmark.h>

#include <string>

#include "pack/encoding/dictionary_converter.h"
#include "pack/encoding/script_conversion.h"

namespace {

const std::string& SimplifiedText() {
    // Built once; whole cues are added until the text passes 5 MiB, so it ends slightly over and
    // is never cut.
    static const std::string text = [] {
        const char* lines[] = {
            "我们今天去公园散步，然后回家吃饭。",         "他的头发很长，理发师说要剪短一点。",
            "这件衣服干了吗？还没干，再晾一会儿。",       "皇后走进大厅，所有人都站了起来。",
            "{\\an8}第一集 流浪地球 The Wandering Earth", "从这里到车站还有三公里。",
        };
        std::string utf8;
        for (int cue = 1; utf8.size() < 5 * 1024 * 1024; ++cue) {
            utf8 += std::to_string(cue) + "\r\n00:12:34,567 --> 00:12:36,789\r\n";
            // Starting at cue 1 the lines cycle from the second one; the line with an override tag
            // and English makes both converters carry non-Chinese text through.
            utf8 += lines[cue % 6];
            utf8 += "\r\n\r\n";
        }
        return utf8;
    }();
    return text;
}

void BM_Opencc(benchmark::State& state) {
    const std::string& text = SimplifiedText();
    for (auto _ : state) {
        const auto converted =
            varneth::pack::ConvertScript(text, varneth::pack::ScriptChange::ToTraditional);
        benchmark::DoNotOptimize(converted.utf8.data());
    }
    // Both converters report bytes of the same input, so their rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_DictionaryConverter(benchmark::State& state) {
    const std::string& text = SimplifiedText();
    std::string error;
    // The dictionaries are loaded once, outside the loop, so only conversion is timed;
    // BM_DictionaryLoad measures loading.
    const auto converter = varneth::pack::DictionaryConverter::Load(
        VARNETH_SCRIPT_DICTIONARY_DIR, varneth::pack::ScriptChange::ToTraditional, error);
    // A failed load reports the loader's error text and skips this benchmark.
    if (!converter) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        // A fresh string each iteration, so every conversion starts from an empty output.
        std::string converted;
        converter->Convert(text, converted);
        benchmark::DoNotOptimize(converted.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_DictionaryLoad(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        const auto converter = varneth::pack::DictionaryConverter::Load(
            VARNETH_SCRIPT_DICTIONARY_DIR, varneth::pack::ScriptChange::ToTraditional, error);
        // Each iteration is a full load and release of the converter; using the pointer keeps the
        // load from being dropped.
        benchmark::DoNotOptimize(converter.get());
    }
}

BENCHMARK(BM_Opencc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryConverter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
