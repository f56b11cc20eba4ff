// Conversions on their way out: one language of a bilingual subtitle, shift and frame rate with
// their edges at zero, the command-line words, naming profiles, and hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/encoding/subtitle_text.h"
#include "pack/naming/naming_profile.h"
#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_conversion.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

// One case for CueLineLanguage: the line, the format it is read in, whether its event's style
// counts as English, and the language expected.
struct LineCase {
    std::string_view line;
    CueFormat format;
    bool englishStyle;
    LineLanguage language;
    const char* why;
};

TEST(BilingualLines, WhichLanguageEachLineCountsAs) {
    const LineCase cases[] = {
        {"你好，世界", CueFormat::Srt, false, LineLanguage::Chinese, "Han"},
        {"Hello there", CueFormat::Srt, false, LineLanguage::English, "Latin"},
        {"OK", CueFormat::Srt, false, LineLanguage::Other, "under four letters"},
        {"Okay", CueFormat::Srt, false, LineLanguage::English, "four letters"},
        {"我用iPhone", CueFormat::Srt, false, LineLanguage::Chinese, "Han wins over Latin"},
        {"♪ ♪", CueFormat::Srt, false, LineLanguage::Other, "a note"},
        {"<i>Hi</i>", CueFormat::Srt, false, LineLanguage::Other, "tags are no letters"},
        {"{\\fnArial Bold}Hi", CueFormat::Ass, false, LineLanguage::Other,
         "override blocks are no letters"},
        {"{\\rEng}Hi", CueFormat::Ass, false, LineLanguage::English, "a reset to an English style"},
        {"Hi", CueFormat::Ass, true, LineLanguage::English, "an event in an English style"},
        {"12345 67", CueFormat::Srt, false, LineLanguage::Other, "digits"},
    };
    // Only the ASS cases carry override blocks such as {\rEng}. With englishStyle set, even two
    // letters count as English, while in SRT fewer than four Latin letters give Other.
    for (const LineCase& c : cases)
        EXPECT_EQ(CueLineLanguage(c.line, c.format, c.englishStyle), c.language) << c.why;
}

// The cases show LongVowelMarkAfterHan true for ー after Han with at most punctuation after it. It
// is false when the line holds other kana, when Han follows the mark, when the mark is doubled, or
// when no Han precedes it.
TEST(BilingualLines, ALongVowelMarkAfterHanAloneTellsNothingForSure) {
    const struct {
        std::string_view line;
        bool mark;
        const char* why;
    } cases[] = {
        {"私ー", true, "a word lengthened"},
        {"櫻子ー！", true, "a name called, then punctuation"},
        {"鈴芽ー　起きたー", false, "kana elsewhere: Japanese already"},
        {"第ー次", false, "a Han character after it: a misread 一"},
        {"等等ーー", false, "doubled: a dash"},
        {"ー", false, "no Han before it"},
        {"OKー", false, "Latin before it"},
        {"哈利・波特", false, "the middle dot"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongVowelMarkAfterHan(c.line), c.mark) << c.line << ": " << c.why;
        // On one line alone, CueLineLanguage gives the mark no weight: only the line holding き
        // comes out Japanese, and every other line Chinese.
        EXPECT_EQ(CueLineLanguage(c.line, CueFormat::Srt, false),
                  c.line.find("き") != std::string_view::npos ? LineLanguage::Japanese
                                                              : LineLanguage::Chinese)
            << c.line << ": one line alone is taken as it always was";
    }
}

struct ChoiceCase {
    std::string input;
    LineChoice choice;
    std::string output;
    const char* why;
};

TEST(BilingualLines, OneLanguageKept) {
    // An ASS events header, so that under SubtitleTarget::Keep the ASS cases are written back as
    // ASS.
    const std::string head =
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\n";
    // Cue 1 wraps both of its lines in one <i>...</i>. Cue 2 has a ♪ line of no language, which
    // stays with whichever language is kept.
    const std::string bilingual =
        "1\n00:00:01,000 --> 00:00:02,000\n<i>你好\nHello there</i>\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n♪\n再见\nGoodbye\n\n";
    // Each cue pairs a Japanese line with its Chinese one. 私ー and 鈴芽ー have no kana but ー, yet the
    // expected outputs place them with the Japanese.
    const std::string japaneseChinese =
        "1\n00:00:01,000 --> 00:00:02,000\n私ー\n我\n\n2\n00:00:03,000 --> 00:00:04,000\n"
        "起きた\n起床了\n\n3\n00:00:05,000 --> 00:00:06,000\n鈴芽ー\n铃芽\n\n";
    // A Chinese file with one Japanese cue: 什么ー must stay Chinese, and choosing Chinese drops the
    // ありがとう cue entirely.
    const std::string chineseWithASong =
        "1\n00:00:01,000 --> 00:00:02,000\n什么ー\n\n2\n00:00:03,000 --> 00:00:04,000\n"
        "好的\n走吧\n快点\n再见\n\n3\n00:00:05,000 --> 00:00:06,000\nありがとう\n\n";
    // In the first case the dropped English line's closing </i> is kept, so the Chinese line reads
    // <i>你好</i>. In the third, the cue left empty goes and Bye now becomes cue 1. In the first ASS
    // case, the override blocks of the dropped 中文 line stay in front of English, and 好 survives as
    // English because its event uses the EN-Sub style.
    const ChoiceCase cases[] = {
        {bilingual, LineChoice::Chinese,
         "1\n00:00:01,000 --> 00:00:02,000\n<i>你好</i>\n\n2\n00:00:03,000 --> "
         "00:00:04,000\n♪\n再见\n\n",
         "a dropped line's tags stay; other lines stay with the cue"},
        {bilingual, LineChoice::English,
         "1\n00:00:01,000 --> 00:00:02,000\n<i>Hello there</i>\n\n2\n00:00:03,000 --> "
         "00:00:04,000\n♪\nGoodbye\n\n",
         "English"},
        {"1\n00:00:01,000 --> 00:00:02,000\n你好\n\n2\n00:00:03,000 --> 00:00:04,000\nBye now\n\n",
         LineChoice::English, "1\n00:00:03,000 --> 00:00:04,000\nBye now\n\n",
         "a cue left empty goes, the rest renumbered"},
        {head + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8\\fs20}中文\\N{\\fs14}"
                "English\n"
                "Dialogue: 0,0:00:01.00,0:00:02.00,EN-Sub,,0,0,0,,好\n",
         LineChoice::English,
         head + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\an8\\fs20}{\\fs14}English\n"
                "Dialogue: 0,0:00:01.00,0:00:02.00,EN-Sub,,0,0,0,,好\n",
         "ASS: the position of a dropped line stays; an English style is English"},
        {head + "Dialogue: 0,0:00:01.00,0:00:02.00,Eng,,0,0,0,,Words here\n"
                "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,中文\n",
         LineChoice::Chinese, head + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,中文\n",
         "ASS: an English-style event dropped"},
        {japaneseChinese, LineChoice::Chinese,
         "1\n00:00:01,000 --> 00:00:02,000\n我\n\n2\n00:00:03,000 --> 00:00:04,000\n起床了\n\n"
         "3\n00:00:05,000 --> 00:00:06,000\n铃芽\n\n",
         "Japanese whose only kana is the long-vowel mark goes with the Japanese"},
        {japaneseChinese, LineChoice::Japanese,
         "1\n00:00:01,000 --> 00:00:02,000\n私ー\n\n2\n00:00:03,000 --> 00:00:04,000\n起きた\n\n"
         "3\n00:00:05,000 --> 00:00:06,000\n鈴芽ー\n\n",
         "and stays with it"},
        {chineseWithASong, LineChoice::Chinese,
         "1\n00:00:01,000 --> 00:00:02,000\n什么ー\n\n2\n00:00:03,000 --> 00:00:04,000\n"
         "好的\n走吧\n快点\n再见\n\n",
         "in a Chinese file the mark is borrowed: the line stays Chinese"},
    };
    // Keep writes the result in its input format, and every one of these cases must report a
    // change.
    for (const ChoiceCase& c : cases) {
        const ConvertedSubtitle converted =
            ConvertSubtitle(c.input, {SubtitleTarget::Keep, c.choice, 0, {}});
        EXPECT_EQ(converted.text, c.output) << c.why;
        EXPECT_TRUE(converted.changed) << c.why;
    }
}

struct TimeCase {
    std::int64_t startMs, endMs;
    std::int64_t shiftMs;
    std::optional<FrameRateChange> fps;
    std::string timing;  // the SRT timing line, or "" when the cue is gone
    const char* why;
};

TEST(SubtitleTiming, ShiftAndFrameRate) {
    const FrameRateChange palToFilm{FrameRate::Pal25, FrameRate::Film23976};
    const FrameRateChange filmToPal{FrameRate::Film23976, FrameRate::Pal25};
    const FrameRateChange ntsc{FrameRate::Ntsc30, FrameRate::Ntsc2997};
    // In the zero-stays-zero case, 1000 ms from PAL to film is 1000 * 25025 / 24000 = 1042.7,
    // expected as 1043, so scaling rounds to the nearest millisecond. From Film24 to Pal25,
    // 1000–2000 becomes 960–1920, and the -1000 shift then gives 0–920; shifting first would give
    // 0–960 instead. kMaxCueTimeMs - 1000 shifted by 500 starts 500 ms short of the limit, while
    // the end is held at the limit. A cue starting 100 ms short passes the limit after the shift
    // and goes.
    const TimeCase cases[] = {
        {1000, 2000, 500, {}, "00:00:01,500 --> 00:00:02,500", "later"},
        {1000, 2000, -500, {}, "00:00:00,500 --> 00:00:01,500", "earlier"},
        {1000, 2000, -1500, {}, "00:00:00,000 --> 00:00:00,500", "straddles zero: starts at zero"},
        {1000, 2000, -2000, {}, "", "ends at zero: gone"},
        {1000, 2000, -2001, {}, "", "ends before zero: gone"},
        {1000, 2000, -999, {}, "00:00:00,001 --> 00:00:01,001", "just after zero"},
        {kMaxCueTimeMs - 1000,
         kMaxCueTimeMs,
         500,
         {},
         "99:59:59,499 --> 99:59:59,999",
         "the end stops at the limit"},
        {kMaxCueTimeMs - 100, kMaxCueTimeMs, 500, {}, "", "pushed past the limit: gone"},
        {0, 1000, 0, palToFilm, "00:00:00,000 --> 00:00:01,043", "zero stays zero"},
        {3600000, 3600001, 0, palToFilm, "01:02:33,750 --> 01:02:33,751",
         "an hour of PAL is 1:02:33.75 of film: 3600000 * 25 * 1001 / 24000"},
        {1001, 2002, 0, ntsc, "00:00:01,002 --> 00:00:02,004", "30 to 29.97: * 1.001"},
        {1000, 2000, 0, FrameRateChange{FrameRate::Film24, FrameRate::Film24},
         "00:00:01,000 --> 00:00:02,000", "same rate: nothing"},
        {1000, 2000, -1000, FrameRateChange{FrameRate::Film24, FrameRate::Pal25},
         "00:00:00,000 --> 00:00:00,920", "the rate first, then the shift"},
    };
    for (const TimeCase& c : cases) {
        std::string srt = "1\n";
        AppendSrtTime(srt, c.startMs);
        srt += " --> ";
        AppendSrtTime(srt, c.endMs);
        // The second cue keeps the output non-empty when the first is removed, since a result that
        // would be empty is written as it came instead.
        srt += "\nText\n\n2\n50:00:00,000 --> 50:00:01,000\nkeeps the file from emptying\n\n";
        const ConvertedSubtitle converted =
            ConvertSubtitle(srt, {SubtitleTarget::Keep, LineChoice::Both, c.shiftMs, c.fps});
        // Text appears only in the first cue, so its absence means that cue was removed.
        const bool gone = converted.text.find("\nText\n") == std::string::npos;
        EXPECT_EQ(gone, c.timing.empty()) << c.why << "\n" << converted.text;
        if (!c.timing.empty()) {
            EXPECT_NE(converted.text.find(c.timing + "\nText"), std::string::npos)
                << c.why << "\n"
                << converted.text;
        }
    }
    // Film to PAL undoes PAL to film to the millisecond.
    for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{1}, std::int64_t{999},
                                  std::int64_t{3600000}, std::int64_t{12345678}, kMaxCueTimeMs / 2})
        EXPECT_EQ(ScaleTime(ScaleTime(ms, palToFilm), filmToPal), ms) << ms;
}

// A synchronisation's map moves the cues as found, before the user's own shift, which adds to it;
// a cue moved before zero goes, as with a shift.
TEST(SubtitleTiming, TimeMapBeforeTheShift) {
    // The expected 00:10:02,250 is 600000 + 2000 + 250: past the split at 300000 ms, its 2000
    // takes the place of the -2500 offset. The first cue's end, 2000 - 2500 + 250 = -250, falls
    // before zero, so that cue goes.
    const std::string srt =
        "1\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
        "2\n00:10:00,000 --> 00:10:01,000\nafter the cut\n\n";
    SubtitleConversion conversion;
    conversion.timeMap.offsetMs = -2500;
    conversion.timeMap.splits = {{300'000, 2'000}};
    conversion.shiftMs = 250;
    // A time map alone is enough for the conversion to change something, even with format and
    // lines left at their defaults.
    EXPECT_FALSE(conversion.changesNothing());
    const ConvertedSubtitle converted = ConvertSubtitle(srt, conversion);
    EXPECT_EQ(converted.text.find("first"), std::string::npos) << converted.text;
    EXPECT_NE(converted.text.find("00:10:02,250 --> 00:10:03,250\nafter the cut"),
              std::string::npos)
        << converted.text;
}

TEST(SubtitleConversion, CommandLineWords) {
    SubtitleConversion conversion;
    // Default settings give no arguments and change nothing. Each parsed setting then adds its
    // flag, in the order format, lines, shift, fps and content. "--content all" appears only once
    // dialogue-only is switched off.
    EXPECT_EQ(ConversionArguments(conversion), "");
    EXPECT_TRUE(conversion.changesNothing());
    ASSERT_TRUE(ParseSubtitleTarget("srt", conversion.format));
    ASSERT_TRUE(ParseLineChoice("chinese", conversion.lines));
    ASSERT_TRUE(ParseShiftMs("-1500", conversion.shiftMs));
    FrameRateChange fps;
    ASSERT_TRUE(ParseFrameRateChange("25:23.976", fps));
    conversion.fps = fps;
    EXPECT_EQ(ConversionArguments(conversion),
              "--format srt --lines chinese --shift -1500 --fps 25:23.976");
    EXPECT_FALSE(conversion.changesNothing());
    ASSERT_TRUE(ParseSubtitleContent("all", conversion.dialogueOnly));
    EXPECT_EQ(ConversionArguments(conversion),
              "--format srt --lines chinese --shift -1500 --fps 25:23.976 --content all");
    SubtitleConversion keepAll;
    keepAll.dialogueOnly = false;
    // With the target left at its default, turning dialogue-only off still changes nothing and
    // adds no words.
    EXPECT_TRUE(keepAll.changesNothing()) << "dialogue-only belongs to writing SRT";
    EXPECT_EQ(ConversionArguments(keepAll), "");

    SubtitleTarget target;
    bool dialogueOnly = true;
    EXPECT_FALSE(ParseSubtitleContent("signs", dialogueOnly));
    LineChoice lines;
    std::int64_t shift = 0;
    NamingProfile profile;
    // The parsers reject ass as a target, french as lines, and a fractional or bare-sign shift.
    // They also reject 360000000 ms, which is 100 hours against the 359999999 ms of 99:59:59.999.
    // A shift with a leading + is accepted.
    EXPECT_FALSE(ParseSubtitleTarget("ass", target));
    EXPECT_FALSE(ParseLineChoice("french", lines));
    EXPECT_FALSE(ParseShiftMs("1.5", shift));
    EXPECT_FALSE(ParseShiftMs("360000000", shift)) << "beyond 99:59:59.999";
    EXPECT_FALSE(ParseShiftMs("-", shift));
    EXPECT_TRUE(ParseShiftMs("+250", shift));
    EXPECT_EQ(shift, 250);
    // A frame rate change needs two rates joined by a colon, each one a named rate: 23.98 is not
    // accepted for 23.976. Profile names must match exactly, so iso is accepted and ISO639 is not.
    EXPECT_FALSE(ParseFrameRateChange("25", fps));
    EXPECT_FALSE(ParseFrameRateChange("25:23.98", fps));
    EXPECT_TRUE(ParseNamingProfile("iso", profile));
    EXPECT_FALSE(ParseNamingProfile("ISO639", profile));
}

TEST(NamingProfiles, TagsPerProfile) {
    const LanguageTag tags[] = {LanguageTag::Chs,    LanguageTag::Cht, LanguageTag::ChsEng,
                                LanguageTag::ChtEng, LanguageTag::Eng, LanguageTag::Unknown};
    const std::string_view chs[] = {"chs", "cht", "chs.eng", "cht.eng", "eng", ""};
    const std::string_view iso[] = {"chs.zh", "cht.zh", "chs.eng.zh", "cht.eng.zh", "en", ""};
    // The three arrays run in parallel by index. Unknown gives an empty tag under both profiles.
    // The ISO profile appends zh to each Chinese tag and writes plain English as en.
    for (std::size_t i = 0; i < std::size(tags); ++i) {
        EXPECT_EQ(ProfileTagText(tags[i], NamingProfile::Chs), chs[i]);
        EXPECT_EQ(ProfileTagText(tags[i], NamingProfile::Iso), iso[i]);
    }
}

struct BadCase {
    std::string input;
    SubtitleConversion conversion;
    bool changed;
    // Compared against the whole first note, not just a part of it.
    std::string_view firstNote;
    const char* why;
};

TEST(SubtitleConversion, BadInputEndsAsItCameOrAsFarAsItGoes) {
    const SubtitleConversion toSrt{SubtitleTarget::Srt, LineChoice::Both, 0, {}};
    const std::string events = "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,one\n";
    // Every case must end with at least one note and non-empty text, and an unconverted case must
    // return its input byte for byte. The length argument of 9 keeps the leading zero bytes, where
    // a C-string constructor would stop at them. ASS events are still read without an [Events]
    // section or a Format line, and when Text is not last. A cue beyond 99 hours does not stop the
    // other event from converting. The backwards cue, and English chosen for a Chinese-only file,
    // would each leave nothing, so both are written as they came.
    const BadCase cases[] = {
        {std::string("\x00\x00\x01\xBA rest", 9), toSrt, false, "not converted: a bitmap subtitle",
         "a VobSub .sub"},
        {"# VobSub index file, v7\nsize: 720x480\n", toSrt, false,
         "not converted: the idx of a bitmap subtitle", "an idx"},
        {"just some words", toSrt, false, "not converted: not a subtitle format this can read",
         "no subtitle"},
        {"[Script Info]\nTitle: x\n", toSrt, false, "not converted: no cue could be read",
         "no events at all"},
        {"[Script Info]\n" + events, toSrt, true, "converted as far as it goes",
         "no [Events] section: the events are read anyway"},
        {"[Events]\n" + events, toSrt, true, "converted as far as it goes", "no Format line"},
        {"[Events]\nFormat: Start, End, Text, Style\n" + events, toSrt, true,
         "converted as far as it goes", "a Format line with Text not last"},
        {"1\n00:00:05,000 --> 00:00:04,000\nbackwards\n\n", toSrt, false,
         "not converted: nothing would be left; written as it came", "only a cue ending early"},
        {"1\n00:00:01,000 --> 00:00:02,000\n你好\n\n",
         {SubtitleTarget::Keep, LineChoice::English, 0, {}},
         false,
         "not converted: nothing would be left; written as it came",
         "English of a Chinese-only file: no empty file"},
        {"[Events]\nDialogue: 0,100:00:00.00,100:00:01.00,Default,,0,0,0,,late\n" + events, toSrt,
         true, "converted as far as it goes", "beyond 99 hours"},
    };
    for (const BadCase& c : cases) {
        const ConvertedSubtitle converted = ConvertSubtitle(c.input, c.conversion);
        EXPECT_EQ(converted.changed, c.changed) << c.why;
        ASSERT_FALSE(converted.notes.empty()) << c.why;
        EXPECT_EQ(converted.notes.front(), c.firstNote) << c.why;
        EXPECT_FALSE(converted.text.empty()) << c.why;
        if (!c.changed) {
            EXPECT_EQ(converted.text, c.input) << c.why;
        }
    }
}

TEST(SubtitleConversion, AHundredMegabyteLineStaysLinear) {
    // Open braces that never close: each must not search the rest of the line again.
    std::string line = "[Events]\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,";
    // This writes 100 MiB of '{', and the output must exceed 100 MiB, so the unclosed braces come
    // out as text.
    line.append(100u << 20, '{');
    line += "\n";
    const ConvertedSubtitle braces =
        ConvertSubtitle(line, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
    EXPECT_TRUE(braces.changed);
    EXPECT_GT(braces.text.size(), 100u << 20);
}

TEST(SubtitleConversion, AMillionEventsBecomeWhatTheyShow) {
    // A million layered copies of one event: one cue, and no quadratic search for copies.
    std::string many = "[Events]\n";
    for (int i = 0; i < 1'000'000; ++i)
        many += "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\b1}同一行\\NSame line\n";
    const ConvertedSubtitle one =
        ConvertSubtitle(many, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
    // The {\b1} override becomes <b>...</b> around both lines, and \N becomes a line break.
    EXPECT_EQ(one.text, "1\n00:00:01,000 --> 00:00:02,000\n<b>同一行\nSame line</b>\n\n");
}

TEST(SubtitleConversion, Utf16AssThroughTheDecoder) {
    const std::string ass =
        "[Script Info]\r\nScriptType: v4.00+\r\n[Events]\r\nFormat: Layer, Start, End, Style, "
        "Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,你好\\NHello there\r\n";
    // A UTF-16LE script with a byte-order mark and CRLF line ends goes through DecodeSubtitle
    // first. The SRT output keeps CRLF and, with Chinese chosen, drops Hello there.
    const std::string bytes = "\xFF\xFE" + fixtures::Encode(ass, "UTF-16LE");
    const DecodedSubtitle decoded = DecodeSubtitle(bytes);
    const ConvertedSubtitle converted =
        ConvertSubtitle(decoded.utf8, {SubtitleTarget::Srt, LineChoice::Chinese, 0, {}});
    EXPECT_EQ(converted.text, "1\r\n00:00:01,000 --> 00:00:02,000\r\n你好\r\n\r\n");
}

}  // namespace
}  // namespace varneth::pack
