/*
 * Checks DecodeSubtitle, which takes subtitle bytes and an optional forced source encoding. It
 * reports the encoding it used, whether a byte-order mark was present, whether decoding was exact,
 * the UTF-8 text and the Chinese script it finds. The main table covers marks, UTF-16 found by its
 * zero bytes, the double-byte encodings, the ambiguity between an accented Western letter and a
 * Chinese pair, and how ill-formed input is replaced. Further tests feed fixed noise through every
 * forced encoding and check how names of encodings, targets and script changes are parsed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pack/encoding/subtitle_text.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

using namespace fixtures;

// One detection row: an empty forced lets the decoder choose, and the remaining fields are what it
// must report.
struct DecodeCase {
    std::string bytes;
    std::optional<TextEncoding> forced;
    TextEncoding encoding;
    // In these rows a mark counts here and is never part of expectedUtf8; a mark written twice is
    // dropped twice.
    bool hadBom;
    // False once any byte had to be replaced.
    bool exact;
    std::string expectedUtf8;  // compared unless empty with exact == false
    // None also appears for Chinese text, such as the short GB18030 row and the line starting with
    // 一天一夜, so it means no script was decided rather than no Chinese found.
    Script script;
    const char* why;
};

TEST(DecodeSubtitle, EncodingsAndMarks) {
    // Bytes that decode cleanly in no encoding; the last row expects them to be reported as
    // Windows-1252 and inexact, with the text itself left unchecked.
    const std::string mess = "\x81\x20\xFF\xFE\x80\x0A\x8D\x9D\xC3\x28\xA0\xFF";
    // Rows with a forced encoding skip detection but still drop a UTF-8 mark and still replace bad
    // bytes. In the ill-formed UTF-8 rows the counts follow the expectations: the surrogate and
    // the sequence above U+10FFFF get one replacement per byte (3 and 4), the cut-off tail gets a
    // single one, and the overlong form gets two.
    const DecodeCase cases[] = {
        {"", {}, TextEncoding::Utf8, false, true, "", Script::None, "empty"},
        {kEnglish, {}, TextEncoding::Utf8, false, true, kEnglish, Script::None, "ASCII"},
        {kSimplified,
         {},
         TextEncoding::Utf8,
         false,
         true,
         kSimplified,
         Script::Simplified,
         "UTF-8 without a mark"},
        {"\xEF\xBB\xBF" + kSimplified,
         {},
         TextEncoding::Utf8,
         true,
         true,
         kSimplified,
         Script::Simplified,
         "UTF-8 mark is taken off"},
        {"\xFF\xFE" + Encode(kTraditional, "UTF-16LE"),
         {},
         TextEncoding::Utf16Le,
         true,
         true,
         kTraditional,
         Script::Traditional,
         "UTF-16 LE mark"},
        {"\xFE\xFF" + Encode(kSimplified, "UTF-16BE"),
         {},
         TextEncoding::Utf16Be,
         true,
         true,
         kSimplified,
         Script::Simplified,
         "UTF-16 BE mark"},
        {Encode(kSimplified, "UTF-16LE"),
         {},
         TextEncoding::Utf16Le,
         false,
         true,
         kSimplified,
         Script::Simplified,
         "UTF-16 LE without a mark, by its zero bytes"},
        {Encode(kEnglish, "UTF-16BE"),
         {},
         TextEncoding::Utf16Be,
         false,
         true,
         kEnglish,
         Script::None,
         "UTF-16 BE without a mark"},
        {Encode("一天一夜 one day and one night", "UTF-16LE"),
         {},
         TextEncoding::Utf16Le,
         false,
         true,
         "一天一夜 one day and one night",
         Script::None,
         "U+4E00 has a zero byte of its own"},
        {Encode(kSimplified, "GB18030"),
         {},
         TextEncoding::Gb18030,
         false,
         true,
         kSimplified,
         Script::Simplified,
         "GB18030"},
        {Encode("中文字幕𠀀", "GB18030"),
         {},
         TextEncoding::Gb18030,
         false,
         true,
         "中文字幕𠀀",
         Script::None,
         "short GB18030 with a four-byte character is still Chinese"},
        {Encode(kTraditional, "BIG5"),
         {},
         TextEncoding::Big5,
         false,
         true,
         kTraditional,
         Script::Traditional,
         "Big5"},
        {Encode(kJapanese, "SHIFT_JIS"),
         {},
         TextEncoding::ShiftJis,
         false,
         true,
         kJapanese,
         Script::Mixed,
         "Shift_JIS"},
        {Encode(kKorean, "EUC-KR"),
         {},
         TextEncoding::EucKr,
         false,
         true,
         kKorean,
         Script::None,
         "EUC-KR"},
        {Encode(kFrench, "CP1252"),
         {},
         TextEncoding::Windows1252,
         false,
         true,
         kFrench,
         Script::None,
         "Western text does not pair up as Chinese"},
        {"Caf\xE9\r\n",
         {},
         TextEncoding::Windows1252,
         false,
         true,
         "Café\r\n",
         Script::None,
         "an accent before a line end breaks a pair"},
        {"Pok\xE9mon",
         {},
         TextEncoding::Gb18030,
         false,
         true,
         "Pok閙on",
         Script::None,
         "the price of preferring Chinese: an accent before a letter pairs up"},
        {Encode(kTraditional, "BIG5"), TextEncoding::Big5, TextEncoding::Big5, false, true,
         kTraditional, Script::Traditional, "forced, as detected"},
        {"\xEF\xBB\xBF"
         "abc",
         TextEncoding::Utf8, TextEncoding::Utf8, true, true, "abc", Script::None,
         "forced UTF-8 still drops its mark"},
        {"abc\xFF", TextEncoding::Utf8, TextEncoding::Utf8, false, false, "abc\xEF\xBF\xBD",
         Script::None, "forced UTF-8, a bad byte replaced"},
        {Encode("字幕 ok", "UTF-16LE") + "x",
         {},
         TextEncoding::Utf16Le,
         false,
         false,
         "字幕 ok\xEF\xBF\xBD",
         Script::None,
         "odd UTF-16 ends in a replacement"},
        {std::string("\xFF\xFE\x00\xD8\x41\x00", 6),
         {},
         TextEncoding::Utf16Le,
         true,
         false,
         "\xEF\xBF\xBD"
         "A",
         Script::None,
         "a lone surrogate is replaced, the text stays aligned"},
        {"a\xED\xA0\x80"
         "b\xF4\x90\x80\x80"
         "c\xE4\xB8",
         TextEncoding::Utf8, TextEncoding::Utf8, false, false,
         "a" + Repeat(kReplacement, 3) + "b" + Repeat(kReplacement, 4) + "c" + kReplacement,
         Script::None, "surrogate, above U+10FFFF, cut off: each ill-formed part replaced"},
        {"\xEF\xBB\xBF"
         "ok\xC0\xAF",
         {},
         TextEncoding::Utf8,
         true,
         false,
         "ok" + Repeat(kReplacement, 2),
         Script::None,
         "a marked UTF-8 text with an overlong form"},
        {kSimplified.substr(0, kSimplified.size() - 4) + "\xE4" + kSimplified,
         {},
         TextEncoding::Utf8,
         false,
         false,
         "",
         Script::Simplified,
         "UTF-8 with one bad byte stays UTF-8"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "abc",
         {},
         TextEncoding::Utf8,
         true,
         true,
         "abc",
         Script::None,
         "a mark written twice"},
        {mess, {}, TextEncoding::Windows1252, false, false, "", Script::None, "undecodable mess"},
    };
    // Each row is decoded on its own, and the encodings are compared by name so a mismatch prints
    // readable names.
    for (const DecodeCase& c : cases) {
        const DecodedSubtitle decoded = DecodeSubtitle(c.bytes, c.forced);
        EXPECT_EQ(EncodingName(decoded.encoding), EncodingName(c.encoding)) << c.why;
        EXPECT_EQ(decoded.hadBom, c.hadBom) << c.why;
        EXPECT_EQ(decoded.exact, c.exact) << c.why;
        // The text is compared when decoding was exact, or when an inexact row still gives an
        // expectation; inexact rows with an empty expectation check only the other fields.
        if (c.exact || !c.expectedUtf8.empty()) {
            EXPECT_EQ(decoded.utf8, c.expectedUtf8) << c.why;
        }
        // Scripts are compared as int so a failing check prints a plain number.
        EXPECT_EQ(static_cast<int>(decoded.script), static_cast<int>(c.script)) << c.why;
    }
}

// 4096 fixed bytes from (i × 7919) mod 256, the same on every run; for i = 1 the byte is 239.
TEST(DecodeSubtitle, MessBecomesWellFormedText) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(static_cast<char>((i * 7919) % 256));
    // Forced into each of the eight encodings, the noise must decode inexactly and still give
    // UTF-8 that a strict conversion to UTF-16LE accepts; a non-empty result is taken as that
    // acceptance.
    for (const TextEncoding forced :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Gb18030,
          TextEncoding::Big5, TextEncoding::ShiftJis, TextEncoding::EucKr,
          TextEncoding::Windows1252}) {
        const DecodedSubtitle decoded = DecodeSubtitle(bytes, forced);
        EXPECT_FALSE(decoded.exact) << EncodingName(forced);
        // Well-formed: iconv takes it strictly.
        EXPECT_FALSE(Encode(decoded.utf8, "UTF-16LE").empty()) << EncodingName(forced);
    }
}

TEST(SubtitleTextNames, ParseAndPrint) {
    for (const TextEncoding encoding :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Gb18030,
          TextEncoding::Big5, TextEncoding::ShiftJis, TextEncoding::EucKr,
          TextEncoding::Windows1252}) {
        // Every encoding's printed name must parse back to the same value.
        EXPECT_EQ(ParseEncoding(EncodingName(encoding)), encoding) << EncodingName(encoding);
    }
    // Other common names are accepted as aliases, and both gbk and CP936 land on GB18030.
    EXPECT_EQ(ParseEncoding("gbk"), TextEncoding::Gb18030);
    EXPECT_EQ(ParseEncoding("CP936"), TextEncoding::Gb18030);
    EXPECT_EQ(ParseEncoding("utf8"), TextEncoding::Utf8);
    EXPECT_EQ(ParseEncoding("shift-jis"), TextEncoding::ShiftJis);
    // An unknown or empty name gives nullopt, not a default encoding.
    EXPECT_EQ(ParseEncoding("klingon"), std::nullopt);
    EXPECT_EQ(ParseEncoding(""), std::nullopt);

    // The target and script parsers return success as a bool and write their result into the out
    // parameter; the written value is checked only after a successful call.
    TargetEncoding target{};
    EXPECT_TRUE(ParseTargetEncoding("utf8-bom", target));
    EXPECT_EQ(target, TargetEncoding::Utf8Bom);
    EXPECT_FALSE(ParseTargetEncoding("latin1", target));
    ScriptChange script{};
    EXPECT_TRUE(ParseScriptChange("traditional", script));
    EXPECT_EQ(script, ScriptChange::ToTraditional);
    EXPECT_FALSE(ParseScriptChange("klingon", script));
}

}  // namespace
}  // namespace varneth::pack
