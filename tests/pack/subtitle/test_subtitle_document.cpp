// Subtitle documents: what each ASS event becomes in SRT, SRT and WebVTT reading quirks, and ASS
// written back with nothing lost that was not changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_conversion.h"
#include "pack/subtitle/subtitle_document.h"

namespace varneth::pack {
namespace {

// The Text field is last in the Format line, so every comma after the ninth belongs to the text.
// The styles differ only in alignment: Default and Eng are 2, bottom centre, and Top is 8, top
// centre.
const std::string kAssHead =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, Alignment\n"
    "Style: Default,Arial,20,2\nStyle: Top,Arial,20,8\nStyle: Eng,Arial,14,2\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Builds a complete script by adding each event line, with a newline, after kAssHead. The result
// serves as the input and also as the expected output when nothing becomes a cue.
std::string Ass(const std::vector<std::string>& events) {
    std::string text = kAssHead;
    for (const std::string& event : events)
        text += event + "\n";
    return text;
}

// An empty srt means the events are expected to give no cue. `why` is printed when a case fails.
struct AssEventCase {
    std::vector<std::string> events;
    std::string srt;
    const char* why;
};

TEST(AssToSrt, EachEventBecomesItsCue) {
    // A shared event prefix: layer 0, from 1 s to 2.5 s, Default style, and empty name, margins
    // and effect. Each case's text follows the last comma.
    const std::string d = "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,";
    // Position is the one override that survives as text, because SRT has no field for it. Both an
    // explicit {\an8} and a style whose alignment is 8 turn into a leading {\an8}, while the
    // bottom-centre default (2) is dropped.
    const AssEventCase cases[] = {
        {{d + "Hello, world, again"},
         "1\n00:00:01,000 --> 00:00:02,500\nHello, world, again\n\n",
         "commas in the text stay"},
        {{d + "{\\i1}soft{\\i0} and {\\b1}loud{\\b0}"},
         "1\n00:00:01,000 --> 00:00:02,500\n<i>soft</i> and <b>loud</b>\n\n",
         "italics and bold"},
        {{d + "{\\i1\\b1}both{\\i0} bold"},
         "1\n00:00:01,000 --> 00:00:02,500\n<i><b>both</b></i> <b>bold</b>\n\n",
         "tags close in the order they opened"},
        {{d + "{\\fnArial\\fs30\\c&H00FF00&\\bord2\\blur3\\pos(10,20)}plain"},
         "1\n00:00:01,000 --> 00:00:02,500\nplain\n\n",
         "other overrides go, \\bord and \\blur "
         "are no bold"},
        {{d + "第一行\\N second line\\nthird"},
         "1\n00:00:01,000 --> 00:00:02,500\n第一行\n second line\nthird\n\n",
         "\\N and \\n break"},
        {{d + "a\\hb"},
         "1\n00:00:01,000 --> 00:00:02,500\na\xC2\xA0"
         "b\n\n",
         "\\h is a hard space"},
        {{d + "{\\an8}on top"}, "1\n00:00:01,000 --> 00:00:02,500\n{\\an8}on top\n\n", "{\\an8}"},
        {{"Dialogue: 0,0:00:01.00,0:00:02.50,Top,,0,0,0,,sign"},
         "1\n00:00:01,000 --> 00:00:02,500\n{\\an8}sign\n\n",
         "a top style is {\\an8} too"},
        {{d + "{\\an2}bottom"},
         "1\n00:00:01,000 --> 00:00:02,500\nbottom\n\n",
         "the default position needs no mark"},
        {{d + "{\\p1}m 0 0 l 100 0 100 100 0 100{\\p0}"},
         "",
         "a drawing alone leaves nothing: no cue"},
        {{d + "{\\p1}m 0 0 l 100 0{\\p0}Sign text", d + "after"},
         "1\n00:00:01,000 --> 00:00:02,500\nSign text\n\n2\n00:00:01,000 --> "
         "00:00:02,500\nafter\n\n",
         "the drawing goes, its text stays"},
        {{d + "{\\k20}Hel{\\k30}lo {\\kf40}wor{\\ko10}ld"},
         "1\n00:00:01,000 --> 00:00:02,500\nHello world\n\n",
         "karaoke syllables join"},
        {{"Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\bord5\\blur4}twice",
          "Dialogue: 1,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\bord0}twice"},
         "1\n00:00:01,000 --> 00:00:02,500\ntwice\n\n",
         "layered copies become one"},
        {{"Comment: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,a note", d + "shown"},
         "1\n00:00:01,000 --> 00:00:02,500\nshown\n\n",
         "a Comment is no cue"},
        {{"Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,second",
          "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,first"},
         "1\n00:00:03,000 --> 00:00:04,000\nfirst\n\n2\n00:00:05,000 --> 00:00:06,000\nsecond\n\n",
         "sorted by start"},
        {{"Dialogue: 0,1:02:03.45,1:02:04.5,Default,,0,0,0,,t"},
         "1\n01:02:03,450 --> 01:02:04,500\nt\n\n",
         "centiseconds and tenths, exact"},
        {{d + "{unterminated"},
         "1\n00:00:01,000 --> 00:00:02,500\n{unterminated\n\n",
         "an unterminated { is text"},
        {{d + "{\\i1}\\N{\\i0}kept"},
         "1\n00:00:01,000 --> 00:00:02,500\nkept\n\n",
         "an empty line leaves no tags"},
    };
    for (const AssEventCase& c : cases) {
        // Targets SRT, keeps both lines, and shifts times by zero milliseconds.
        const ConvertedSubtitle converted =
            ConvertSubtitle(Ass(c.events), {SubtitleTarget::Srt, LineChoice::Both, 0, {}, false});
        // When no cue results, the conversion should hand back the input script unchanged and
        // report changed as false. The drawing-only case is the one where this happens.
        const std::string expected = c.srt.empty() ? Ass(c.events) : c.srt;
        EXPECT_EQ(converted.text, expected) << c.why;
        EXPECT_EQ(converted.changed, !c.srt.empty()) << c.why;
    }
}

// Fields are split by the document's own Format line, not by a fixed layout. With only Start, End
// and Text, "one, two" remains whole because Text is the last field.
TEST(AssReading, FormatLineDecidesTheFields) {
    const std::string text =
        "[Events]\nFormat: Start, End, Text\nDialogue: 0:00:01.00,0:00:02.00,one, two\n";
    const SubtitleDocument document = ReadAss(text);
    ASSERT_EQ(document.cues.size(), 1u);
    EXPECT_EQ(document.cues[0].text, "one, two");
    EXPECT_EQ(document.cues[0].startMs, 1000);

    // Covers a v4.00 (SSA) script: the Marked field is accepted, the style name "*Default" is kept
    // as written, and the legacy alignment code 6 reads as numpad position 8.
    const std::string ssa =
        "[Script Info]\nScriptType: v4.00\n[Events]\n"
        "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: Marked=0,0:00:01.00,0:00:02.00,*Default,,0,0,0,,{\\a6}ssa\n";
    const SubtitleDocument legacy = ReadAss(ssa);
    ASSERT_EQ(legacy.cues.size(), 1u);
    EXPECT_EQ(legacy.cues[0].alignment, 8) << "SSA's \\a6 is top centre";
    EXPECT_EQ(legacy.cues[0].style, "*Default");
}

// The input has a byte order mark, CRLF line ends, a comment, a [Fonts] section and a Comment
// event. The expected output drops the byte order mark but keeps every other untouched line
// exactly as it was.
TEST(AssWriting, WhatWasNotChangedStaysByteForByte) {
    const std::string text =
        "\xEF\xBB\xBF[Script Info]\r\n; a comment\r\nTitle: x\r\n\r\n[Events]\r\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
        "Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,note\r\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8}中文\\NEnglish line\r\n"
        "Dialogue: 0,0:00:03.00,0:00:04.00,Eng,,0,0,0,,English only here\r\n"
        "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,只有中文\r\n"
        "[Fonts]\r\nfontname: a.ttf\r\n";
    // With the Chinese line choice, the first dialogue loses "\NEnglish line" but keeps {\an8},
    // the English-only event on style Eng disappears, and the Chinese-only event is left as it is.
    const ConvertedSubtitle converted =
        ConvertSubtitle(text, {SubtitleTarget::Keep, LineChoice::Chinese, 0, {}});
    const std::string expected =
        "[Script Info]\r\n; a comment\r\nTitle: x\r\n\r\n[Events]\r\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
        "Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,note\r\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8}中文\r\n"
        "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,只有中文\r\n"
        "[Fonts]\r\nfontname: a.ttf\r\n";
    EXPECT_EQ(converted.text, expected);
    EXPECT_EQ(converted.format, CueFormat::Ass);

    // A 1234 ms shift moves the start from 1.000 s to 2.234 s, which is written as 0:00:02.23 in
    // ASS centiseconds. The end moves from 2.000 s to 3.234 s, written as 0:00:03.23. The Comment
    // event is not moved.
    const ConvertedSubtitle shifted =
        ConvertSubtitle(text, {SubtitleTarget::Keep, LineChoice::Both, 1234, {}});
    EXPECT_NE(shifted.text.find("Dialogue: 0,0:00:02.23,0:00:03.23,Default,,0,0,0,,{\\an8}中文"
                                "\\NEnglish line\r\n"),
              std::string::npos)
        << shifted.text;
    EXPECT_NE(shifted.text.find("Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,note\r\n"),
              std::string::npos);
}

// The STYLE block, the identifier "first" and the setting "line:0" are kept. A 500 ms shift turns
// 00:01.000 into 00:00:01.500, which is always written with hours. The Chinese choice removes
// "English line", while the one-line cue "A" stays.
TEST(VttWriting, HeaderBlocksAndIdentifiersStay) {
    const std::string text =
        "WEBVTT\n\nSTYLE\n::cue { color: red }\n\nfirst\n00:01.000 --> 00:02.000 line:0\n"
        "A\n\n00:03.000 --> 00:04.000\n中文\nEnglish line\n";
    const ConvertedSubtitle converted =
        ConvertSubtitle(text, {SubtitleTarget::Keep, LineChoice::Chinese, 500, {}});
    EXPECT_EQ(converted.text,
              "WEBVTT\n\nSTYLE\n::cue { color: red }\n\nfirst\n00:00:01.500 --> 00:00:02.500 "
              "line:0\nA\n\n00:00:03.500 --> 00:00:04.500\n中文\n");
    EXPECT_EQ(converted.format, CueFormat::WebVtt);
}

// The number of cues read is checked against startsMs.size(), so srt and startsMs must have the
// same length.
struct ReadCase {
    std::string text;
    std::vector<std::string> srt;  // each cue's SRT text, in order
    std::vector<std::int64_t> startsMs;
    const char* why;
};

TEST(SrtAndVttReading, Quirks) {
    const ReadCase cases[] = {
        {"1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {"A", "B"},
         {1000, 3000},
         "no line end at the end"},
        {"\n\n1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\nA2\r\n\r\n\r\n\r\n"
         "2\r\n00:00:03,000 --> 00:00:04,000\r\nB\r\n",
         {"A\nA2", "B"},
         {1000, 3000},
         "extra blank lines, CRLF"},
        {"1\r00:00:01,000 --> 00:00:02,000\rA\n\n2\r\n00:00:03.5 --> 00:00:04,000\nB\n",
         {"A", "B"},
         {1000, 3500},
         "mixed line ends, a dot and a short fraction"},
        {"00:00:01,000 --> 00:00:02,000\nA\n\n00:00:03,000 --> 00:00:04,000\nB\n",
         {"A", "B"},
         {1000, 3000},
         "no numbers"},
        {"1\n00:00:01,000 --> 00:00:02,000\nA\n\nstill A\n2\n00:00:03,000 --> 00:00:04,000\nB\n",
         {"A\nstill A", "B"},
         {1000, 3000},
         "a blank line inside a cue's text"},
        {"1\n00:00:01,000 --> 00:00:02,000 X1:10 X2:20\nA\n", {"A"}, {1000}, "coordinates"},
        {"WEBVTT - title\n\nNOTE a note\nwith --> no cue\n\nSTYLE\n::cue { color: red }\n\n"
         "intro\n00:01.000 --> 00:02.000 line:0\n<v Bob>Hi <i.loud>there</i> &amp; <c.y>you"
         "</c>\n\n00:00:03.000 --> 00:00:04.000\nB\n",
         {"{\\an8}Hi <i>there</i> & you", "B"},
         {1000, 3000},
         "WebVTT blocks, settings, tags"},
        {"WEBVTT\n\n00:01.000 --> 00:02.000\n&#8212;&#x4E2D;&#X6587; &#0; &#xD800; &#12 "
         "&#x110000;\n",
         {"\xE2\x80\x94中文 &#0; &#xD800; &#12 &#x110000;"},
         {1000},
         "numeric references, and numbers that name no character"},
        {"8\n00:00:01,000 --> 00:00:02,000\n{\\pos(99,242)}原创翻译  双语字幕\n\n"
         "9\n00:00:03,000 --> 00:00:04,000\nmiddle and horiz{\\an6}ontally\n\n"
         "10\n00:00:05,000 --> 00:00:06,000\nup {\\an8}<font color=\"#B5A642\">there</font>\n",
         {"原创翻译  双语字幕", "middle and horizontally",
          "{\\an8}up <font color=\"#B5A642\">there</font>"},
         {1000, 3000, 5000},
         "ASS overrides in SRT go, a top position stays as {\\an8}"},
        {"1\n00:00:01,000 --> 00:00:02,000\n<i>a</i> <s>b</s> <font size=\"35\">c</font> "
         "<yyyy>d</invalid_tag> a < b &#38; &lt;\n\n2\n00:00:03,000 --> 00:00:04,000\n&lt;3\n",
         {"<i>a</i> b c d a < b & <", "<3"},
         {1000, 3000},
         "tags no player knows go; kept ones and text with a < stay; references in SRT"},
    };
    // Each case runs two paths, ConvertSubtitle to SRT and ReadSubtitle. The expected SRT is built
    // from the times the reader itself found, so only the start times need to be written out in
    // each case.
    for (const ReadCase& c : cases) {
        const ConvertedSubtitle converted =
            ConvertSubtitle(c.text, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
        const SubtitleDocument document = ReadSubtitle(c.text);
        ASSERT_EQ(document.cues.size(), c.startsMs.size()) << c.why;
        std::string expected;
        for (std::size_t i = 0; i < c.srt.size(); ++i) {
            EXPECT_EQ(document.cues[i].startMs, c.startsMs[i]) << c.why;
            expected += std::to_string(i + 1) + "\n";
            AppendSrtTime(expected, document.cues[i].startMs);
            expected += " --> ";
            AppendSrtTime(expected, document.cues[i].endMs);
            expected += "\n" + c.srt[i] + "\n\n";
        }
        // The expected text uses bare \n, so every \r is stripped from the converted output before
        // the two are compared.
        std::string actual = converted.text;
        for (std::size_t at; (at = actual.find('\r')) != std::string::npos;)
            actual.erase(at, 1);
        EXPECT_EQ(actual, expected) << c.why;
    }
}

// Hours may have one or two digits, or be absent, as in "00:01.5" for 1.5 s. A comma or a dot may
// separate the fraction, and fraction digits past the third are cut off, so .1234 reads as 1123
// ms. 99:59:59.999 is the largest accepted time, and 100 hours or 61 minutes are rejected. A
// leading minus is allowed.
TEST(SubtitleClock, TimesReadAndWritten) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> ms;
    };
    const Case cases[] = {
        {"0:00:01.00", 1000},
        {"1:02:03.45", 3723450},
        {"00:01.5", 1500},
        {"01:02:03,456", 3723456},
        {"99:59:59.999", kMaxCueTimeMs},
        {"100:00:00.00", {}},
        {"-0:00:01.00", -1000},
        {"0:61:00.00", {}},
        {"12", {}},
        {"0:00:01.x", {}},
        {"0:00:01.1234", 1123},
        {"", {}},
        {"1:2:3:4", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseClockTime(c.text), c.ms) << c.text;
    // The three writes are joined into one string. 3723456 ms rounds to 1:02:03.46. SRT writes -5
    // as 00:00:00,000. The maximum time stays at 99:59:59.99 instead of rounding up past it.
    std::string out;
    AppendAssTime(out, 3723456);
    AppendSrtTime(out, -5);
    AppendAssTime(out, kMaxCueTimeMs);
    EXPECT_EQ(out, "1:02:03.4600:00:00,00099:59:59.99");
}

}  // namespace
}  // namespace varneth::pack
