/*
 * Checks the cue budget that ConvertSubtitle applies. A file whose counted cues stay within
 * kCuesAnyFileMayHold converts, and one cue past it comes back byte for byte, with a last note
 * saying it was written as it came. CueBudget grows with input size by dividing it by
 * kLeastBytesPerCue. CountCuesAtMost may count more cues than are really there, but never fewer.
 */
#include <gtest/gtest.h>

#include <string>

#include "pack/subtitle/cue_budget.h"
#include "pack/subtitle/subtitle_conversion.h"

namespace varneth::pack {
namespace {

// Each cue is two lines and twelve bytes, and the expectations show CountCuesAtMost reads three
// such cues as exactly 3.
std::string TinySrt(std::size_t cues) {
    std::string out;
    for (std::size_t i = 0; i < cues; ++i) {
        out += "0:0-->0:1\nx\n";
    }
    return out;
}

std::string TinyAss(std::size_t cues) {
    std::string out = "[Events]\nFormat: Layer, Start, End, Style, Text\n";
    for (std::size_t i = 0; i < cues; ++i) {
        out += "Dialogue: 0,0:00:00.00,0:00:01.00,,x\n";
    }
    return out;
}

// The count never falls short of the cues read, and the budget lets every small file convert.
TEST(CueBudget, TinyCuesConvertUpToTheFloorAndAreKeptAsTheyCameAboveIt) {
    struct Case {
        std::string text;
        bool converted;
    };
    const std::size_t floor = kCuesAnyFileMayHold;
    const Case cases[] = {
        {TinySrt(floor), true},
        {TinySrt(floor + 1), false},
        {TinyAss(floor - 10), true},  // its two header lines count too
        {TinyAss(floor + 1), false},
    };
    SubtitleConversion srt;
    srt.format = SubtitleTarget::Srt;
    for (const Case& c : cases) {
        const ConvertedSubtitle out = ConvertSubtitle(c.text, srt);
        EXPECT_EQ(out.changed, c.converted) << c.text.size();
        // A refused file must come back unchanged, with the reason in its last note.
        if (!c.converted) {
            EXPECT_EQ(out.text, c.text);
            ASSERT_FALSE(out.notes.empty());
            EXPECT_NE(out.notes.back().find("written as it came"), std::string::npos);
        }
    }
}

TEST(CueBudget, ALargeFileMayHoldACuePerSixtyFourBytes) {
    EXPECT_EQ(CueBudget(0), kCuesAnyFileMayHold);
    EXPECT_EQ(CueBudget(32u << 20), (32u << 20) / kLeastBytesPerCue);
    EXPECT_EQ(CountCuesAtMost(TinySrt(3), CueFormat::Srt), 3u);
    // These are three short lines, yet the count is 5; counting too many is allowed because the
    // result is only an upper bound.
    EXPECT_EQ(CountCuesAtMost("a\r\nb\rc\n", CueFormat::Ass), 5u);  // "\r\n" counts twice: a bound
}

}  // namespace
}  // namespace varneth::pack
