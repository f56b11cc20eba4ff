// The shared OpenCC converters and the decoder, used from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "pack/subtitle_text.h"

namespace varneth::pack {
namespace {

// Four threads run 25 rounds each, and the direction flips with the parity of t + i, so threads
// convert both ways at once through the shared converters. Each round decodes its own GB18030
// output to check encoding and script.
TEST(SubtitleTextThreads, ConvertAndDecodeConcurrently) {
    const std::string simplified = "1\r\n00:00:01,000 --> 00:00:02,000\r\n我们这里的发展很好。\r\n";
    const std::string traditional =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\n我們這裡的發展很好。\r\n";
    // One counter per thread, written only by that thread, so no lock is needed; they are read
    // only after every join.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                const bool toTraditional = (t + i) % 2 == 0;
                const RecodedSubtitle recoded = RecodeSubtitle(
                    toTraditional ? simplified : traditional,
                    {TargetEncoding::Gb18030,
                     toTraditional ? ScriptChange::ToTraditional : ScriptChange::ToSimplified,
                     {}});
                const DecodedSubtitle decoded = DecodeSubtitle(recoded.bytes);
                const bool right =
                    recoded.error.ok() && decoded.encoding == TextEncoding::Gb18030 &&
                    decoded.script == (toTraditional ? Script::Traditional : Script::Simplified);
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
