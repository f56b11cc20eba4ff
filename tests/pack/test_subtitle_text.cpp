/*
 * Checks the subtitle text layer through its public calls. DecodeSubtitle turns raw bytes, with an
 * optional forced source encoding, into UTF-8. It reports the encoding found, whether a byte-order
 * mark was there, whether decoding was exact, and which Chinese script the text is in.
 * RecodeSubtitle writes text back out in a target encoding, optionally changing script, and falls
 * back to UTF-8 with a mark when the target lacks a character. Fixtures are written in UTF-8 and
 * turned into other encodings by iconv, so expected bytes do not come from the code under test.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "pack/subtitle_text.h"

namespace varneth::pack {
namespace {

// The reference encoder for fixtures: glibc's iconv, strict.
std::string Encode(std::string_view utf8, const char* to) {
    // EXPECT rather than ASSERT because gtest's ASSERT macros return from the function and so only
    // work in a void one.
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    // More room than any target used here needs: UTF-16 at most doubles ASCII, e.g. 'a' becomes 61
    // 00.
    std::string out(utf8.size() * 4 + 16, '\0');
    // iconv's POSIX signature takes the input as char** even though it only reads through it.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // No //IGNORE or //TRANSLIT suffix is given, so iconv returns (size_t)-1 on any ill-formed
    // input or character the target cannot hold; MessBecomesWellFormedText relies on this to check
    // that decoded text is well-formed.
    EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << to;
    iconv_close(cd);
    // outLeft is the unused tail of the buffer, so this keeps only the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

// Builds an SRT with CRLF line ends and one cue per line, numbered from 1; cue n spans second n %
// 10, e.g. cue 3 runs from 00:00:03,000 to 00:00:03,900 and ends with a blank line.
std::string Srt(std::initializer_list<std::string_view> lines) {
    std::string srt;
    int number = 1;
    for (std::string_view line : lines) {
        srt += std::to_string(number) + "\r\n00:00:0" + std::to_string(number % 10) +
               ",000 --> 00:00:0" + std::to_string(number % 10) + ",900\r\n";
        srt.append(line).append("\r\n\r\n");
        ++number;
    }
    return srt;
}

// The same lines in simplified and traditional characters, so the script checks see matching
// sentences in each script.
const std::string kSimplified = Srt({
    "我们今天去公园散步，然后回家吃饭。",
    "这个问题很难回答，你觉得呢？",
    "他说明天会下雨，记得带伞。",
    "对不起，我来晚了，路上堵车。",
    "你们准备好了吗？我们马上出发。",
    "这是我见过的最美丽的风景。",
});
const std::string kTraditional = Srt({
    "我們今天去公園散步，然後回家吃飯。",
    "這個問題很難回答，你覺得呢？",
    "他說明天會下雨，記得帶傘。",
    "對不起，我來晚了，路上塞車。",
    "你們準備好了嗎？我們馬上出發。",
    "這是我見過的最美麗的風景。",
});
// Kana mixed with kanji; the table expects Script::Mixed for it rather than one Chinese script.
const std::string kJapanese = Srt({
    "今日はとても良い天気ですね。",
    "私は東京に住んでいます。",
    "ありがとうございました。またお会いしましょう。",
    "すみません、駅はどこですか？",
    "この映画はとても面白かったです。",
});
// Accented Latin text, used as CP1252, whose high bytes must not be read as double-byte Chinese
// pairs.
const std::string kFrench = Srt({
    "Il était une fois, dans un château très éloigné.",
    "Où est passé le café ? Je l'ai laissé là.",
    "Ça va très bien, merci. À demain !",
});
const std::string kEnglish = Srt({"Where are you going?", "Home, it is late."});

// U+FFFD in UTF-8, the character decoding puts in place of each ill-formed part.
const std::string kReplacement = "\xEF\xBF\xBD";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// One decoding row; an empty forced means the encoding is detected; encoding, mark, exactness and
// script are always checked, the text only under the condition at the comparison below.
struct DecodeCase {
    std::string bytes;
    std::optional<TextEncoding> forced;
    TextEncoding encoding;
    bool hadBom;
    bool exact;
    std::string expectedUtf8;  // compared unless empty with exact == false
    Script script;
    const char* why;
};

TEST(DecodeSubtitle, EncodingsAndMarks) {
    // The table expects these bytes to come out as inexact Windows-1252, with their text not
    // compared.
    const std::string mess = "\x81\x20\xFF\xFE\x80\x0A\x8D\x9D\xC3\x28\xA0\xFF";
    // Replacements follow ill-formed parts: in the forced UTF-8 row, ED A0 80 (a surrogate) and F4
    // 90 80 80 (above U+10FFFF) give one U+FFFD per byte, 3 and 4, while the cut-off E4 B8 is one
    // part and gives one. In the marked UTF-16 LE row, 00 D8 is a lone high surrogate giving one
    // U+FFFD, and the next unit 41 00 still reads as A. An odd trailing byte gives a final U+FFFD.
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
        {Encode(kFrench, "CP1252"),
         {},
         TextEncoding::Windows1252,
         false,
         true,
         kFrench,
         Script::None,
         "Western text does not pair up as Chinese"},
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
    // Encodings are compared by name so a failure prints readable values, and scripts as ints so
    // gtest can print them.
    for (const DecodeCase& c : cases) {
        const DecodedSubtitle decoded = DecodeSubtitle(c.bytes, c.forced);
        EXPECT_EQ(EncodingName(decoded.encoding), EncodingName(c.encoding)) << c.why;
        EXPECT_EQ(decoded.hadBom, c.hadBom) << c.why;
        EXPECT_EQ(decoded.exact, c.exact) << c.why;
        // Inexact rows with an empty expected text, such as the undecodable mess and the one bad
        // byte in simplified text, check only the reported fields.
        if (c.exact || !c.expectedUtf8.empty()) {
            EXPECT_EQ(decoded.utf8, c.expectedUtf8) << c.why;
        }
        EXPECT_EQ(static_cast<int>(decoded.script), static_cast<int>(c.script)) << c.why;
    }
}

// Input holding every byte value: 7919 is odd, so i * 7919 % 256 runs through all 256 values in
// each stretch of 256 steps, sixteen times over.
TEST(DecodeSubtitle, MessBecomesWellFormedText) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes.push_back(static_cast<char>((i * 7919) % 256));
    // Whatever encoding is forced, this input must be reported inexact.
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

// One recoding row; options is {target, script change, source}, and rows leave the source empty to
// have it detected.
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
    // Default options keep the encoding, so the first two rows expect the input back unchanged
    // even when it cannot be decoded. Other rows pin exact bytes: CRLF and lone CR or LF
    // untouched, and a mark only for Utf8Bom, even on empty input.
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
    // No row here may need the UTF-8 fallback.
    for (const RecodeCase& c : cases) {
        const RecodedSubtitle recoded = RecodeSubtitle(c.original, c.options);
        EXPECT_TRUE(recoded.error.ok()) << c.why << ": " << recoded.error.detail;
        EXPECT_EQ(recoded.bytes, c.expected) << c.why;
        EXPECT_FALSE(recoded.fellBackToUtf8) << c.why;
    }
}

// The emoji lies outside the BMP and takes GB18030's four-byte form; the trip there and back must
// give the same UTF-8 bytes and an exact decode.
TEST(RecodeSubtitle, RoundTripsThroughGb18030) {
    const std::string text = kSimplified + kTraditional + "emoji 🎬 and é\n";
    const RecodedSubtitle gb =
        RecodeSubtitle(text, {TargetEncoding::Gb18030, ScriptChange::Keep, {}});
    const RecodedSubtitle back =
        RecodeSubtitle(gb.bytes, {TargetEncoding::Utf8, ScriptChange::Keep, {}});
    EXPECT_EQ(back.bytes, text);
    EXPECT_TRUE(back.exact);
}

// The source is forced to UTF-8, so FF FE is not taken as a UTF-16 mark. FF, FE and FD are each
// their own ill-formed part, so ab is followed by three U+FFFD, 11 bytes in all.
TEST(RecodeSubtitle, UndecodableBytesAreReported) {
    const RecodedSubtitle recoded = RecodeSubtitle(
        "ab\xFF\xFE\xFD", {TargetEncoding::Utf8, ScriptChange::Keep, TextEncoding::Utf8});
    EXPECT_FALSE(recoded.exact);
    EXPECT_EQ(recoded.bytes, "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// With TargetEncoding::Keep the result goes back into the source's own encoding, mark included.
// The zero-byte row needs explicit lengths: 3 mark bytes, 6 for two CJK characters, 1 zero, 6
// more, 16; the traditional pair is also 6 bytes, so the result is 16 too.
TEST(RecodeSubtitle, ScriptBothWays) {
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

// When the chosen encoding cannot hold a character, the whole result becomes UTF-8 with a mark and
// fellBackToUtf8 is set, while error still reports success.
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
         "U+E78D has no GB18030 bytes in glibc"},
    };
    for (const auto& c : cases) {
        const RecodedSubtitle recoded = RecodeSubtitle(c.original, c.options);
        EXPECT_TRUE(recoded.error.ok()) << c.why;
        EXPECT_TRUE(recoded.fellBackToUtf8) << c.why;
        EXPECT_EQ(recoded.bytes, c.expected) << c.why;
    }
}

// Each name from EncodingName must parse back to its encoding; aliases such as gbk and CP936 land
// on Gb18030, spelling variants are accepted, and unknown or empty names give nullopt.
TEST(SubtitleTextNames, ParseAndPrint) {
    for (const TextEncoding encoding :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Gb18030,
          TextEncoding::Big5, TextEncoding::ShiftJis, TextEncoding::EucKr,
          TextEncoding::Windows1252}) {
        EXPECT_EQ(ParseEncoding(EncodingName(encoding)), encoding) << EncodingName(encoding);
    }
    EXPECT_EQ(ParseEncoding("gbk"), TextEncoding::Gb18030);
    EXPECT_EQ(ParseEncoding("CP936"), TextEncoding::Gb18030);
    EXPECT_EQ(ParseEncoding("utf8"), TextEncoding::Utf8);
    EXPECT_EQ(ParseEncoding("shift-jis"), TextEncoding::ShiftJis);
    EXPECT_EQ(ParseEncoding("klingon"), std::nullopt);
    EXPECT_EQ(ParseEncoding(""), std::nullopt);

    // ParseTargetEncoding and ParseScriptChange return success and write through their second
    // argument; after a failed parse that argument is not checked.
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
