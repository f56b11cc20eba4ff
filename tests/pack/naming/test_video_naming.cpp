/*
 * Tests how subtitles are named beside a video. GuessLanguage picks a language tag from the entry
 * path first and from the subtitle text after. LanguageFromName gives a tag only when the name
 * alone decides. VideoNamer turns a video path and each subtitle's tag into a target path. A namer
 * keeps state across TargetFor calls, so the order in which subtitles reach one namer decides
 * which of them get numbers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pack/naming/naming_profile.h"
#include "pack/naming/video_naming.h"

namespace varneth::pack {
namespace {

// Builds an SRT body with one cue per line, numbered from 1, CRLF line ends and the same times for
// every cue; a line holding its own CRLF makes a two-line cue.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string srt;
    int number = 1;
    for (std::string_view line : lines) {
        srt += std::to_string(number++) + "\r\n00:00:01,000 --> 00:00:02,000\r\n";
        srt.append(line).append("\r\n\r\n");
    }
    return srt;
}

// The same dialogue in simplified and in traditional script, so text-only cases can tell them
// apart; the closing OK line is English that must not make these read as bilingual.
const std::string kChs = Lines({"我们走吧。", "这里很危险。", "你说什么？", "OK"});
const std::string kCht = Lines({"我們走吧。", "這裡很危險。", "你說什麼？", "OK"});
// Each cue carries a Chinese line and its English on the next line, the bilingual shape of an SRT.
const std::string kChsEng = Lines(
    {"我们走吧。\r\nLet's go.", "这里很危险。\r\nIt is dangerous here.", "你说什么？\r\nWhat?"});
// Traditional Chinese and English sit in one event, split by \\N and an inline style tag.
const std::string kChtEngAss =
    "[Script Info]\nTitle: Default Aegisub file\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize\nStyle: Default,Arial,20\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,我們走吧。\\N{\\fs12}Let's go.\n"
    "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,這裡很危險。\\N{\\fs12}Danger, here.\n";
// Simplified ASS whose only English words are in the title, a speaker name and an override tag,
// none of which may count as dialogue.
const std::string kChsAss =
    "[Script Info]\nTitle: English title words only\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.00,Default,Some Speaker,0,0,0,,{\\pos(1,2)}我们走吧。\n"
    "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,这里很危险。\n";
// Mostly English cues with one line holding a few Chinese characters, which must not outweigh the
// rest.
const std::string kEng = Lines({"Let's go.", "It is dangerous here.", "What?", "Nothing.",
                                "Come on.", "Where?", "Here, now.", "Run away!", "Faster!",
                                "Not yet.", "Listen to me.", "Stop it.", "字幕组 presents"});

TEST(GuessLanguage, NamesAndText) {
    // The name rules when it names exactly one language; otherwise the text decides the script or
    // the bilingual form, as 'Movie.双语.srt' over kCht gives ChtEng.
    const struct {
        const char* name;
        const std::string& text;
        LanguageTag expected;
        const char* why;
    } cases[] = {
        {"Movie.简体.srt", kCht, LanguageTag::Chs, "the name decides over the text"},
        {"Movie.繁体.srt", kChs, LanguageTag::Cht, "繁体"},
        {"Movie.繁體.ass", kChs, LanguageTag::Cht, "繁體 in traditional script"},
        {"Movie.chs.srt", kChsEng, LanguageTag::Chs, "chs, no English named"},
        {"Movie.CHT.srt", kChs, LanguageTag::Cht, "upper case"},
        {"Movie.chs&eng.srt", kChs, LanguageTag::ChsEng, "chs&eng"},
        {"Movie.cht_eng.ass", kChs, LanguageTag::ChtEng, "cht_eng"},
        {"Movie.简英.srt", kCht, LanguageTag::ChsEng, "简英"},
        {"Movie.双语.srt", kCht, LanguageTag::ChtEng, "双语: the script from the text"},
        {"Movie.中英双语.srt", kChs, LanguageTag::ChsEng, "中英双语"},
        {"Movie.eng.srt", kChs, LanguageTag::Eng, "eng alone"},
        {"Movie.English.srt", kEng, LanguageTag::Eng, "English"},
        {"简体/Movie.srt", kCht, LanguageTag::Chs, "a folder speaks when the file does not"},
        {"Movie.cht/Movie.eng.srt", kCht, LanguageTag::Eng, "the file speaks before a folder"},
        {"Chessboard.srt", kCht, LanguageTag::Cht, "chs inside a word is no tag"},
        {"Tai.Chi.Master.srt", kEng, LanguageTag::Eng, "a weak word gives way to the text"},
        {"Movie.中文.srt", "", LanguageTag::Chs, "... and counts when the text says nothing"},
        {"Movie.chs.cht.srt", kChtEngAss, LanguageTag::ChtEng, "two scripts named: the text"},
        {"Movie.srt", kChs, LanguageTag::Chs, "text: simplified"},
        {"Movie.srt", kCht, LanguageTag::Cht, "text: traditional"},
        {"Movie.srt", kChsEng, LanguageTag::ChsEng, "text: bilingual on two lines"},
        {"Movie.ass", kChtEngAss, LanguageTag::ChtEng, "text: bilingual ASS in one event"},
        {"Movie.ass", kChsAss, LanguageTag::Chs, "text: ASS header and speakers ignored"},
        {"Movie.srt", kEng, LanguageTag::Eng, "text: English with a Chinese credit"},
        {"Movie.srt", Lines({"中文字幕"}), LanguageTag::Chs, "no telling script: simplified"},
        {"Movie.srt", Lines({"123", "..."}), LanguageTag::Unknown, "nothing to go on"},
        {"Movie.srt", "", LanguageTag::Unknown, "empty"},
    };
    // Traced: 'Tai.Chi.Master.srt' holds chi only as a weak word, so the English text gives Eng;
    // 'Movie.中文.srt' with empty text falls back to that word and gives Chs.
    for (const auto& c : cases) {
        EXPECT_EQ(TagText(GuessLanguage(c.name, c.text)), TagText(c.expected))
            << c.why << ": " << c.name;
    }
}

// LanguageFromName stays Unknown wherever the text would be needed: a bare 双语, two scripts named,
// or no tag; '繁体' and 'eng' in one name combine into ChtEng.
TEST(LanguageFromName, OnlyWhereTheNameDecides) {
    const struct {
        const char* name;
        LanguageTag expected;
    } cases[] = {
        {"Movie.chs.srt", LanguageTag::Chs},         {"Movie.繁体.eng.ass", LanguageTag::ChtEng},
        {"Movie.eng.srt", LanguageTag::Eng},         {"Movie.双语.srt", LanguageTag::Unknown},
        {"Movie.chs.cht.srt", LanguageTag::Unknown}, {"Movie.srt", LanguageTag::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagText(LanguageFromName(c.name)), TagText(c.expected)) << c.name;
}

TEST(VideoNamer, TargetsBesideTheVideo) {
    const struct {
        const char* video;
        std::vector<std::pair<const char*, LanguageTag>> subtitles;
        std::vector<const char*> expected;
        const char* why;
        // Only the last case uses Iso, where English gets en alone and each Chinese tag gets zh
        // after it.
        NamingProfile profile = NamingProfile::Chs;
    } cases[] = {
        {"/v/Movie.mkv",
         {{"a.srt", LanguageTag::Chs}, {"b.srt", LanguageTag::Cht}, {"c.ass", LanguageTag::ChsEng}},
         {"/v/Movie.chs.srt", "/v/Movie.cht.srt", "/v/Movie.chs.eng.ass"},
         "one of each"},
        {"/v/Movie.mkv",
         {{"a.srt", LanguageTag::Chs},
          {"b.srt", LanguageTag::Chs},
          {"c.SRT", LanguageTag::Chs},
          {"d.ass", LanguageTag::Chs}},
         {"/v/Movie.chs.srt", "/v/Movie.2.chs.srt", "/v/Movie.3.chs.srt", "/v/Movie.chs.ass"},
         "a repeated tag counts per extension, in lower case; the tag stays last"},
        {"/v/The.Movie.2019.1080p.mkv",
         {{"x/Sub.Eng.srt", LanguageTag::Eng}},
         {"/v/The.Movie.2019.1080p.eng.srt"},
         "dots in the video's name"},
        {"/v/Movie.mp4",
         {{"vob.idx", LanguageTag::Chs},
          {"vob.sub", LanguageTag::Chs},
          {"b/vob.sub", LanguageTag::Chs},
          {"b/vob.idx", LanguageTag::Chs},
          {"c.sub", LanguageTag::Cht}},
         {"/v/Movie.chs.idx", "/v/Movie.chs.sub", "/v/Movie.2.chs.sub", "/v/Movie.2.chs.idx",
          "/v/Movie.cht.sub"},
         "a sub/idx pair keeps one number"},
        {"/v/Movie.mkv",
         {{"vob.idx", LanguageTag::Cht}, {"vob.sub", LanguageTag::Unknown}},
         {"/v/Movie.cht.idx", "/v/Movie.cht.sub"},
         "the second half takes the first's tag"},
        {"/v/Movie.mkv",
         {{"a.srt", LanguageTag::Unknown},
          {"b.srt", LanguageTag::Unknown},
          {"README", LanguageTag::Eng}},
         {"/v/Movie.srt", "/v/Movie.2.srt", "/v/Movie.eng"},
         "unknown tag, and no extension"},
        {"Movie.mkv", {{"a.srt", LanguageTag::Chs}}, {"Movie.chs.srt"}, "a video without a folder"},
        {"/v/Film.mkv",
         {{"a.srt", LanguageTag::Chs},
          {"b.srt", LanguageTag::Chs},
          {"c.srt", LanguageTag::Eng},
          {"d.srt", LanguageTag::Eng},
          {"e.ass", LanguageTag::ChtEng},
          {"f.srt", LanguageTag::Unknown}},
         {"/v/Film.chs.zh.srt", "/v/Film.2.chs.zh.srt", "/v/Film.en.srt", "/v/Film.2.en.srt",
          "/v/Film.cht.eng.zh.ass", "/v/Film.srt"},
         "ISO codes stay last before the extension, the number after the stem",
         NamingProfile::Iso},
    };
    // A fresh namer for each case, so numbering starts over; within a case the subtitles pass
    // through one namer in order.
    for (const auto& c : cases) {
        VideoNamer namer{std::filesystem::path(c.video), c.profile};
        // Traced for the second case: a.srt takes Movie.chs.srt, b.srt finds that taken and gets
        // 2, c.SRT counts as srt and gets 3, and d.ass starts its own count without a number.
        for (std::size_t i = 0; i < c.subtitles.size(); ++i) {
            // Compared as paths: on Windows the video's folder and the name join with '\\'.
            const std::filesystem::path target =
                namer.TargetFor(c.subtitles[i].first, c.subtitles[i].second);
            EXPECT_TRUE(target == std::filesystem::path(c.expected[i]))
                << c.why << ": " << c.subtitles[i].first << " -> " << target.string()
                << ", expected " << c.expected[i];
        }
    }
}

}  // namespace
}  // namespace varneth::pack
