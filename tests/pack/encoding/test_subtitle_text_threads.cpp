// The shared OpenCC converters and the decoder, used from several threads at once: every thread
// gets what one thread alone gets.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pack/encoding/subtitle_text.h"

namespace varneth::pack {
namespace {

// Builds a 300-cue SRT with CRLF line ends, every cue carrying the same times and the same line,
// so the text is large and full of repeated conversions.
std::string Cues(std::string_view line) {
    std::string srt;
    for (int cue = 1; cue <= 300; ++cue) {
        srt += std::to_string(cue) + "\r\n00:00:01,000 --> 00:00:02,000\r\n";
        srt.append(line).append("\r\n\r\n");
    }
    return srt;
}

// The reference outputs are made on this thread before any worker starts, and the workers compare
// against them, so a converter disturbed by another thread shows up as a byte difference.
TEST(SubtitleTextThreads, ConvertAndDecodeConcurrently) {
    const std::string texts[] = {Cues("我们这里的发展很好，头发也干了。"),
                                 Cues("我們這裡的發展很好，頭髮也乾了。")};
    const RecodeOptions options[] = {
        {TargetEncoding::Gb18030, ScriptChange::ToTraditional, {}},
        {TargetEncoding::Gb18030, ScriptChange::ToSimplified, {}},
    };
    // Each row is turned into one script and written as GB18030, so decoding its output must find
    // that script; the simplified text turned traditional reads as Traditional.
    const Script expected[] = {Script::Traditional, Script::Simplified};
    std::string alone[2];
    for (int k = 0; k < 2; ++k)
        alone[k] = RecodeSubtitle(texts[k], options[k]).bytes;

    // Each worker counts only in its own slot, so the vector needs no lock; the main thread reads
    // it only after every join.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                // Workers start on different rows and alternate between them, so both script
                // changes run at the same time.
                const int k = (t + i) % 2;
                const RecodedSubtitle recoded = RecodeSubtitle(texts[k], options[k]);
                const DecodedSubtitle decoded = DecodeSubtitle(recoded.bytes);
                const bool right = recoded.error.ok() && recoded.bytes == alone[k] &&
                                   decoded.encoding == TextEncoding::Gb18030 &&
                                   decoded.script == expected[k];
                failures[t] += right ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace varneth::pack
