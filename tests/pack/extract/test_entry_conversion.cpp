// An entry's text on its way out: decoded, converted, encoded. Each row is one combination of the
// original's encoding and mark, the subtitle conversion and the encoding asked, with the exact
// bytes written and the notes the user reads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "pack/extract/entry_conversion.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

using namespace fixtures;
using T = TargetEncoding;
using S = ScriptChange;

// The UTF-8 byte order mark, prepended to inputs and expectations in the rows about marks.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kSource =
    "1\r\n00:00:01,000 --> 00:00:01,900\r\n我們今天去公園散步。\r\n\r\n"
    "2\r\n00:00:02,000 --> 00:00:02,900\r\n這個問題很難回答\r\n\r\n";
// kSource after a 1000 ms shift with the text untouched, so 00:00:01,000 becomes 00:00:02,000 and
// 00:00:02,900 becomes 00:00:03,900.
const std::string kShifted =
    "1\r\n00:00:02,000 --> 00:00:02,900\r\n我們今天去公園散步。\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:03,900\r\n這個問題很難回答\r\n\r\n";
// The same times as kShifted with the text in Simplified characters, 們 becoming 们. It is the
// expected output when a shift and a change to simplified are asked together.
const std::string kShiftedSimplified =
    "1\r\n00:00:02,000 --> 00:00:02,900\r\n我们今天去公园散步。\r\n\r\n"
    "2\r\n00:00:03,000 --> 00:00:03,900\r\n这个问题很难回答\r\n\r\n";
// A minimal ASS script with one Dialogue line from 0:00:01.00 to 0:00:01.90 and italic override
// tags. It serves both the row that keeps ASS and the row that writes SRT, where the tags become
// <i>…</i>.
const std::string kAss =
    "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, "
    "Name, MarginL, MarginR, MarginV, Effect, Text\r\nDialogue: 0,0:00:01.00,0:00:01.90,Default,,"
    "0,0,0,,{\\i1}公園{\\i0}\r\n";

// Builds a Conversion from recode options, a target format and a shift, leaving every other field
// at its default. Rows that need more, like forcedUtf8 and englishOnly, adjust the result
// afterwards.
Conversion Asked(RecodeOptions recode, SubtitleTarget format, std::int64_t shiftMs) {
    Conversion conversion;
    conversion.recode = recode;
    conversion.subtitle.format = format;
    conversion.subtitle.shiftMs = shiftMs;
    return conversion;
}

// One row: the input bytes, what is asked, the exact bytes expected, the notes expected in order,
// and the expected isSrt flag of the result.
struct EntryCase {
    std::string original;
    Conversion conversion;
    std::string expected;
    std::vector<FileNote> notes;
    bool isSrt;
    const char* why;
};

TEST(ConvertEntryText, BytesAndNotesForEachPath) {
    // Inserts kReplacement before 散步, at the same spot where sourceWithBadByte inserts 0xFF. The
    // expected output is the shifted text with that byte turned into the replacement.
    const std::string shiftedWithReplacement = [] {
        std::string text = kShifted;
        text.replace(text.find("散步"), 0, kReplacement);
        return text;
    }();
    const std::string sourceWithBadByte = [] {
        std::string text = kSource;
        text.replace(text.find("散步"), 0, "\xFF");
        return text;
    }();
    // Sets the source encoding to UTF-8, so the 0xFF byte is decoded as UTF-8. The row expects
    // this to give kReplacement and a Lossy note.
    Conversion forcedUtf8 = Asked({}, SubtitleTarget::Keep, 1000);
    forcedUtf8.recode.source = TextEncoding::Utf8;
    // Keeps only English lines. kSource has none, so the row expects the input text unchanged, in
    // the GB18030 that was asked.
    Conversion englishOnly = Asked({T::Gb18030, S::Keep, {}}, SubtitleTarget::Keep, 0);
    englishOnly.subtitle.lines = LineChoice::English;
    // Worked example from the GB18030 row with a -500 ms shift: 00:00:01,000 becomes 00:00:00,500
    // and 00:00:01,900 becomes 00:00:01,400. A default {} recode keeps the original's encoding and
    // mark.
    const EntryCase cases[] = {
        {kSource,
         Asked({}, SubtitleTarget::Keep, 1000),
         kShifted,
         {},
         true,
         "UTF-8 shifted and kept as UTF-8, no mark"},
        {kBom + kSource,
         Asked({}, SubtitleTarget::Keep, 1000),
         kBom + kShifted,
         {},
         true,
         "a UTF-8 mark stays when the encoding is kept"},
        {kBom + kBom + kSource,
         Asked({}, SubtitleTarget::Keep, 1000),
         kBom + kShifted,
         {},
         true,
         "a mark written twice is one mark"},
        {Encode(kSource, "GB18030"),
         Asked({}, SubtitleTarget::Keep, 1000),
         Encode(kShifted, "GB18030"),
         {},
         true,
         "GB18030 written back as GB18030"},
        {Encode(kSource, "GB18030"),
         Asked({T::Utf8, S::Keep, {}}, SubtitleTarget::Keep, 1000),
         kShifted,
         {},
         true,
         "GB18030 written as UTF-8"},
        {"\xFF\xFE" + Encode(kSource, "UTF-16LE"),
         Asked({}, SubtitleTarget::Keep, 1000),
         "\xFF\xFE" + Encode(kShifted, "UTF-16LE"),
         {},
         true,
         "UTF-16 keeps its own mark"},
        {kSource,
         Asked({T::Utf8Bom, S::Keep, {}}, SubtitleTarget::Keep, 1000),
         kBom + kShifted,
         {},
         true,
         "a mark asked for"},
        {kSource,
         Asked({T::Gb18030, S::Keep, {}}, SubtitleTarget::Keep, -500),
         Encode("1\r\n00:00:00,500 --> 00:00:01,400\r\n我們今天去公園散步。\r\n\r\n"
                "2\r\n00:00:01,500 --> 00:00:02,400\r\n這個問題很難回答\r\n\r\n",
                "GB18030"),
         {},
         true,
         "UTF-8 written as GB18030, shifted earlier"},
        {kSource,
         Asked({T::Keep, S::ToSimplified, {}}, SubtitleTarget::Keep, 1000),
         kShiftedSimplified,
         {},
         true,
         "the script changed after the conversion"},
        {Encode(kSource, "windows-950"),
         Asked({T::Keep, S::ToSimplified, TextEncoding::Big5}, SubtitleTarget::Keep, 1000),
         kBom + kShiftedSimplified,
         {FileNote::Utf8InsteadOfOwn},
         true,
         "simplified characters Big5 lacks: UTF-8 with a mark"},
        {sourceWithBadByte,
         forcedUtf8,
         shiftedWithReplacement,
         {FileNote::Lossy},
         true,
         "a byte that does not decode is a lossy note"},
        {kAss,
         Asked({T::Utf8, S::Keep, {}}, SubtitleTarget::Srt, 0),
         "1\r\n00:00:01,000 --> 00:00:01,900\r\n<i>公園</i>\r\n\r\n",
         {},
         true,
         "ASS written as SRT"},
        {kAss,
         Asked({}, SubtitleTarget::Keep, 1000),
         "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\nFormat: Layer, Start, End, "
         "Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\nDialogue: "
         "0,0:00:02.00,0:00:02.90,Default,,0,0,0,,{\\i1}公園{\\i0}\r\n",
         {},
         false,
         "ASS kept as ASS"},
        {Encode(kSource, "GB18030"),
         englishOnly,
         Encode(kSource, "GB18030"),
         {},
         true,
         "nothing left: the text as it came, in the encoding asked"},
        {Encode(kSource, "GB18030"),
         Asked({}, SubtitleTarget::Srt, 0),
         Encode(kSource, "GB18030"),
         {},
         true,
         "SRT asked of SRT with nothing else: the bytes as read"},
        {"plain words\r\n",
         Asked({T::Utf8Bom, S::Keep, {}}, SubtitleTarget::Srt, 0),
         kBom + "plain words\r\n",
         {},
         false,
         "no subtitle: not converted, but encoded"},
    };
    // Runs each row with no cancel flag. Each row must succeed, produce exactly the expected bytes
    // and notes, and report the expected isSrt.
    for (const EntryCase& c : cases) {
        const ConvertedEntry converted = ConvertEntryText(c.original, c.conversion, nullptr);
        EXPECT_TRUE(converted.error.ok()) << c.why << ": " << converted.error.detail;
        EXPECT_EQ(converted.bytes, c.expected) << c.why;
        EXPECT_EQ(converted.notes, c.notes) << c.why;
        EXPECT_EQ(converted.isSrt, c.isSrt) << c.why;
    }
}

// With the flag already set, each of three conversions must stop with Cancelled and no bytes. The
// three are a kept encoding with a shift, a recode to UTF-8, and GB18030 input written as SRT.
TEST(ConvertEntryText, CancelledBeforeAnythingIsWritten) {
    // Set before the call, so the cancellation must take effect before any output is produced.
    const std::atomic<bool> cancel{true};
    for (const Conversion& conversion :
         {Asked({}, SubtitleTarget::Keep, 1000),
          Asked({T::Utf8, S::Keep, {}}, SubtitleTarget::Keep, 0),
          Asked({T::Gb18030, S::Keep, {}}, SubtitleTarget::Srt, 0)}) {
        const ConvertedEntry converted =
            ConvertEntryText(Encode(kSource, "GB18030"), conversion, &cancel);
        EXPECT_EQ(converted.error.kind, PackErrorKind::Cancelled);
        EXPECT_TRUE(converted.bytes.empty());
    }
}

}  // namespace
}  // namespace varneth::pack
