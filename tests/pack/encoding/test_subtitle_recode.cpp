/*
 * Checks RecodeSubtitle byte for byte. Each table row names an input, the RecodeOptions (target
 * encoding, script change, optional forced source) and the exact bytes expected; the loop runs the
 * row and checks the error, the bytes and the UTF-8 fallback flag. The rows cover passing bytes
 * through unchanged, converting among UTF-8, UTF-16 and GB18030 with and without a mark, a GB18030
 * round trip, replacing bytes that do not decode, changing the script inside the text's own
 * encoding, and falling back to marked UTF-8 when the target cannot hold a character.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pack/encoding/subtitle_text.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

using namespace fixtures;

// One row of the byte-exact table; why is streamed after each failed check so the row can be
// found.
struct RecodeCase {
    std::string original;
    RecodeOptions options;
    std::string expected;
    const char* why;
};

TEST(RecodeSubtitle, EncodingsByteExact) {
    const std::string gb = Encode(kSimplified, "GB18030");
    const std::string bom = "\xEF\xBB\xBF";
    const std::string mess = "\x81\x20\xFF\x00\xC3";
    using T = TargetEncoding;
    using S = ScriptChange;
    // Options written {} are value-initialized, and the first two rows expect the input back
    // exactly, even the mess bytes that do not decode. The last row shows that an empty input
    // still gets the three-byte mark when Utf8Bom is asked for, and the \n\r\n\r row shows that
    // lone and paired line ends pass through as they are.
    const RecodeCase cases[] = {
        {gb, {}, gb, "keep returns the same bytes"},
        {mess, {}, mess, "keep returns even undecodable bytes"},
        {gb, {T::Utf8, S::Keep, {}}, kSimplified, "GB18030 to UTF-8, CRLF kept, no mark"},
        {gb, {T::Utf8Bom, S::Keep, {}}, bom + kSimplified, "a mark only when asked"},
        {bom + kSimplified, {T::Utf8, S::Keep, {}}, kSimplified, "UTF-8 drops a mark"},
        {kSimplified, {T::Gb18030, S::Keep, {}}, gb, "UTF-8 to GB18030"},
        {gb, {T::Gb18030, S::Keep, {}}, gb, "GB18030 to itself"},
        {"\xFF\xFE" + Encode(kTraditional, "UTF-16LE"),
         {T::Gb18030, S::Keep, {}},
         Encode(kTraditional, "GB18030"),
         "UTF-16 with a mark to GB18030, no mark"},
        {Encode(kTraditional, "BIG5"), {T::Utf8, S::Keep, {}}, kTraditional, "Big5 to UTF-8"},
        {Encode(kTraditional, "BIG5"),
         {T::Utf8, S::Keep, TextEncoding::Big5},
         kTraditional,
         "the source named by the caller"},
        {"\n\r\n\r", {T::Utf8Bom, S::Keep, {}}, bom + "\n\r\n\r", "line ends untouched"},
        {"", {T::Utf8Bom, S::Keep, {}}, bom, "empty text gets its mark"},
    };
    // Every row must succeed without fallback, because each target here can hold every character
    // of its input.
    for (const RecodeCase& c : cases) {
        const RecodedSubtitle recoded = RecodeSubtitle(c.original, c.options);
        EXPECT_TRUE(recoded.error.ok()) << c.why << ": " << recoded.error.detail;
        // EXPECT_EQ on std::string compares every byte, so an extra or missing mark fails the row.
        EXPECT_EQ(recoded.bytes, c.expected) << c.why;
        EXPECT_FALSE(recoded.fellBackToUtf8) << c.why;
    }
}

// Simplified, traditional, an emoji and é together make GB18030 carry characters outside any one
// Chinese set; converting back must restore the original UTF-8 and report it as exact.
TEST(RecodeSubtitle, RoundTripsThroughGb18030) {
    const std::string text = kSimplified + kTraditional + "emoji 🎬 and é\n";
    const RecodedSubtitle gb =
        RecodeSubtitle(text, {TargetEncoding::Gb18030, ScriptChange::Keep, {}});
    const RecodedSubtitle back =
        RecodeSubtitle(gb.bytes, {TargetEncoding::Utf8, ScriptChange::Keep, {}});
    EXPECT_EQ(back.bytes, text);
    EXPECT_TRUE(back.exact);
}

// Forcing UTF-8 as the source keeps detection from choosing another encoding for these bytes. Each
// of the three bad bytes becomes one three-byte U+FFFD, so the 5-byte input gives 2 + 3 × 3 = 11
// bytes, and exact turns false.
TEST(RecodeSubtitle, UndecodableBytesAreReported) {
    const RecodedSubtitle recoded = RecodeSubtitle(
        "ab\xFF\xFE\xFD", {TargetEncoding::Utf8, ScriptChange::Keep, TextEncoding::Utf8});
    EXPECT_FALSE(recoded.exact);
    EXPECT_EQ(recoded.bytes, "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(RecodeSubtitle, ScriptBothWays) {
    // The zero-byte row builds its strings with an explicit length of 16 so the \0 is kept: 3 mark
    // bytes, 6 for the first two characters, 1 zero byte and 6 for the last two. Both sides are 16
    // bytes because each of these characters, simplified or traditional, takes three UTF-8 bytes.
    const struct {
        std::string original;
        RecodeOptions options;
        std::string expected;
        const char* why;
    } cases[] = {
        {"简体中文\r\n",
         {TargetEncoding::Utf8, ScriptChange::ToTraditional, {}},
         "簡體中文\r\n",
         "to traditional"},
        {"簡體中文\r\n",
         {TargetEncoding::Utf8, ScriptChange::ToSimplified, {}},
         "简体中文\r\n",
         "to simplified"},
        {Encode("简体中文\r\n", "GB18030"),
         {TargetEncoding::Keep, ScriptChange::ToTraditional, {}},
         Encode("簡體中文\r\n", "GB18030"),
         "kept in its own encoding"},
        {std::string("\xEF\xBB\xBF简体\0中文", 16),
         {TargetEncoding::Keep, ScriptChange::ToTraditional, {}},
         std::string("\xEF\xBB\xBF簡體\0中文", 16),
         "its mark kept, and a zero byte"},
        {"\xFF\xFE" + Encode("簡體", "UTF-16LE"),
         {TargetEncoding::Keep, ScriptChange::ToSimplified, {}},
         "\xFF\xFE" + Encode("简体", "UTF-16LE"),
         "UTF-16 with its mark"},
    };
    for (const auto& c : cases) {
        const RecodedSubtitle recoded = RecodeSubtitle(c.original, c.options);
        EXPECT_TRUE(recoded.error.ok()) << c.why << ": " << recoded.error.detail;
        EXPECT_EQ(recoded.bytes, c.expected) << c.why;
    }
}

// When the characters, after any script change, have no bytes in the target encoding, the whole
// text is written as UTF-8 with its three-byte mark instead, and this is reported through
// fellBackToUtf8 rather than as an error.
TEST(RecodeSubtitle, FallsBackToUtf8WhenTheEncodingLacksACharacter) {
    const struct {
        std::string original;
        RecodeOptions options;
        std::string expected;
        const char* why;
    } cases[] = {
        {Encode("簡體中文", "BIG5"),
         {TargetEncoding::Keep, ScriptChange::ToSimplified, TextEncoding::Big5},
         "\xEF\xBB\xBF简体中文",
         "Big5 has no simplified characters"},
        {"a\xEE\x9E\x8D",
         {TargetEncoding::Gb18030, ScriptChange::Keep, {}},
         "\xEF\xBB\xBF"
         "a\xEE\x9E\x8D",
         "U+E78D has no GB18030 bytes that read back as it"},
    };
    for (const auto& c : cases) {
        const RecodedSubtitle recoded = RecodeSubtitle(c.original, c.options);
        // A fallback still counts as success: the error stays ok.
        EXPECT_TRUE(recoded.error.ok()) << c.why;
        EXPECT_TRUE(recoded.fellBackToUtf8) << c.why;
        EXPECT_EQ(recoded.bytes, c.expected) << c.why;
    }
}

}  // namespace
}  // namespace varneth::pack
