// Dialogue only, on small files made here: which events are decoration, a song kept as its lines,
// copies folded, overlaps merged for one-cue-at-a-time players, the note, and input that would
// leave nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pack/subtitle/subtitle_conversion.h"

namespace varneth::pack {
namespace {

// Builds a whole ASS script around the given events. The default style table gives OP-JP Alignment
// 8 and every other style Alignment 2. Passing an empty table leaves the styles section with only
// its Format line.
std::string Ass(const std::vector<std::string>& events, std::string_view styles =
                                                            "Style: Default,Arial,20,2\n"
                                                            "Style: Sign,Arial,20,2\n"
                                                            "Style: OP-JP,Arial,20,8\n"
                                                            "Style: OP-CN,Arial,20,2\n") {
    std::string text =
        "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, Alignment\n";
    text.append(styles);
    text +=
        "\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
        "Effect, Text\n";
    for (const std::string& event : events)
        text += event + "\n";
    return text;
}

// The layer is always 0 and both times get the prefix "0:00:", so start and end are written as
// "SS.CC" seconds and centiseconds. Passing "Comment" as kind makes a comment event instead of
// dialogue.
std::string Event(std::string_view start, std::string_view end, std::string_view style,
                  std::string_view text, std::string_view kind = "Dialogue") {
    return std::string(kind) + ": 0,0:00:" + std::string(start) + ",0:00:" + std::string(end) +
           "," + std::string(style) + ",,0,0,0,," + std::string(text);
}

// A frame-by-frame copy run of one line, each copy moved a little, 40 ms apart.
std::vector<std::string> FrameCopies(int first, int count, std::string_view style,
                                     std::string_view text) {
    // Copy i runs from first + 4i to first + 4i + 4 centiseconds, so first 100 with 30 copies
    // spans 01.00 to 02.20. Its \pos x is 100 + i, so no two copies share the same text.
    std::vector<std::string> events;
    for (int i = 0; i < count; ++i) {
        const auto at = [](int centis) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%02d.%02d", centis / 100, centis % 100);
            return std::string(buffer);
        };
        events.push_back(Event(at(first + 4 * i), at(first + 4 * i + 4), style,
                               "{\\pos(" + std::to_string(100 + i) + ",50)}" + std::string(text)));
    }
    return events;
}

struct DialogueCase {
    std::string input;
    std::string srt;
    std::string note;  // part of the last note; empty for none
    const char* why;
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DialogueOnly, WhatStaysAndWhatGoes) {
    // Thirty copies on the Sign style, from 01.00 to 02.20; none of them reaches the output.
    const std::vector<std::string> signs = FrameCopies(100, 30, "Sign", "便利店");
    // Worked counts. In the first case, the 30 sign copies plus the \move event and the \p1
    // drawing make the 32 removed. In the second, three copies touching end to end fold into one
    // cue from 01.00 to 02.50, two of them merged, while the same words at 10.00 stay apart. In
    // the third, the 01.00–04.00 and 02.00–05.00 cues split into three spans. The middle span
    // holds both cues, with the {\an8} line first and its tag dropped; the tag is kept where that
    // line shows alone.
    const DialogueCase cases[] = {
        {Ass(Joined({Event("01.00", "03.00", "Default", "你好"),
                     Event("01.00", "03.00", "Default", "{\\move(0,0,100,100)}招牌"),
                     Event("04.00", "05.00", "Default", "{\\p1}m 0 0 l 10 0 l 10 10"),
                     Event("05.00", "06.00", "Default", "再见")},
                    signs)),
         "1\n00:00:01,000 --> 00:00:03,000\n你好\n\n2\n00:00:05,000 --> 00:00:06,000\n再见\n\n",
         "去掉 32 条特效/注释行，合并 0 条重复行",
         "a style of signs goes whole, a moved event and a drawing go wherever they are"},
        {Ass({Event("01.00", "01.04", "Default", "我们走吧"),
              Event("01.04", "01.08", "Default", "我们走吧"),
              Event("01.08", "02.50", "Default", "我们走吧"),
              Event("10.00", "11.00", "Default", "我们走吧")}),
         "1\n00:00:01,000 --> 00:00:02,500\n我们走吧\n\n2\n00:00:10,000 --> 00:00:11,000\n"
         "我们走吧\n\n",
         "合并 2 条重复行", "copies that touch fold; the same line said later stays"},
        {Ass({Event("01.00", "04.00", "Default", "你先说"),
              Event("02.00", "05.00", "Default", "{\\an8}不，你先")}),
         "1\n00:00:01,000 --> 00:00:02,000\n你先说\n\n2\n00:00:02,000 --> 00:00:04,000\n"
         "不，你先\n你先说\n\n3\n00:00:04,000 --> 00:00:05,000\n{\\an8}不，你先\n\n",
         "重叠的 1 条与前一条同屏显示",
         "overlapping cues share their time, the top one's lines first"},
        {Ass({Event("01.00", "03.00", "Default", "甲"), Event("02.90", "05.00", "Default", "乙")}),
         "1\n00:00:01,000 --> 00:00:02,900\n甲\n\n2\n00:00:02,900 --> 00:00:05,000\n乙\n\n", "",
         "a cue that runs a moment into the next ends where the next begins"},
        {Ass(Joined(
             Joined({Event("00.50", "01.00", "Default", "开始了"),
                     Event("01.00", "05.00", "OP-JP", "{\\k50}夢{\\k50}を{\\k100}見て", "Comment"),
                     Event("01.00", "05.00", "OP-CN", "{\\k100}做{\\k100}梦", "Comment"),
                     Event("01.00", "01.20", "OP-JP", "{\\pos(1,1)\\p1}m 0 0 l 1 1"),
                     Event("01.00", "05.00", "OP-JP", "{\\pos(10,10)\\t(\\frz5)}夢"),
                     Event("01.50", "05.00", "OP-JP", "{\\pos(20,10)\\t(\\frz5)}を")},
                    FrameCopies(100, 100, "OP-CN", "做梦")),
             {Event("01.00", "05.00", "OP-CN", "{\\pos(5,5)}■")})),
         "1\n00:00:00,500 --> 00:00:01,000\n开始了\n\n2\n00:00:01,000 --> 00:00:05,000\n"
         "夢を見て\n做梦\n\n",
         "去掉 104 条特效/注释行",
         "a song's effect becomes its karaoke lines, one cue with each language"},
        {Ass(Joined(Joined(FrameCopies(100, 50, "OP-JP", "夢を見て"),
                           {Event("01.00", "03.00", "OP-JP", "{\\pos(1,1)\\fad(1,1)}夢"),
                            Event("01.00", "03.00", "OP-JP", "{\\pos(1,1)\\fad(1,1)}夢を"),
                            Event("06.00", "07.00", "Default", "台词")}),
                    FrameCopies(100, 50, "OP-CN", "做梦"))),
         "1\n00:00:01,000 --> 00:00:03,000\n夢を見て\n做梦\n\n2\n00:00:06,000 --> "
         "00:00:07,000\n台词\n\n",
         "去掉 2 条特效/注释行，合并 98 条重复行",
         "without karaoke lines, a song's copies fold and its syllables go"},
    };
    // The fourth case has a 100 ms overlap that is trimmed, with no removal reported. In the
    // fifth, the 104 removed equal the 100 OP-CN copies plus the four other positioned OP-JP and
    // OP-CN events. The two Comment karaoke events supply that cue's lines, with their \k tags
    // gone. In the sixth, there are no karaoke events, so each run of 50 copies folds to one line
    // (98 merged) spanning 01.00 to 03.00, and both \fad syllables are removed.
    for (const DialogueCase& c : cases) {
        // The four-field form leaves dialogue-only at its default, which these expectations show
        // to be on. Passing false as the fifth field, as done further down, keeps every event.
        const ConvertedSubtitle converted =
            ConvertSubtitle(c.input, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
        EXPECT_EQ(converted.text, c.srt) << c.why;
        // An empty note means no removal was reported, which is checked as the absence of 去掉 in
        // dialogueNote.
        if (c.note.empty())
            EXPECT_EQ(converted.dialogueNote.find("去掉"), std::string::npos) << c.why;
        else
            EXPECT_NE(converted.dialogueNote.find(c.note), std::string::npos)
                << c.why << ": " << converted.dialogueNote;
    }
}

// When karaoke Comment events are present, the positioned syllables give way to whole lines of the
// chosen language. Chinese keeps 做梦 and the Default line. Japanese keeps only the OP-JP line,
// which carries {\an8} (OP-JP being the style with Alignment 8), and drops the Chinese 台词.
TEST(DialogueOnly, KaraokeLinesKeepTheLanguageChosen) {
    const std::string ass =
        Ass({Event("01.00", "05.00", "OP-JP", "{\\k50}夢{\\k50}を{\\k100}見て", "Comment"),
             Event("01.00", "05.00", "OP-CN", "{\\k100}做{\\k100}梦", "Comment"),
             Event("01.00", "05.00", "OP-JP", "{\\pos(10,10)}夢"),
             Event("01.00", "05.00", "OP-CN", "{\\pos(10,10)}做"),
             Event("06.00", "07.00", "Default", "台词")});
    EXPECT_EQ(
        ConvertSubtitle(ass, {SubtitleTarget::Srt, LineChoice::Chinese, 0, {}}).text,
        "1\n00:00:01,000 --> 00:00:05,000\n做梦\n\n2\n00:00:06,000 --> 00:00:07,000\n台词\n\n");
    EXPECT_EQ(ConvertSubtitle(ass, {SubtitleTarget::Srt, LineChoice::Japanese, 0, {}}).text,
              "1\n00:00:01,000 --> 00:00:05,000\n{\\an8}夢を見て\n\n");
    // With everything kept, the effect is what it was: its events, and no karaoke line.
    EXPECT_EQ(ConvertSubtitle(ass, {SubtitleTarget::Srt, LineChoice::Both, 0, {}, false}).text,
              "1\n00:00:01,000 --> 00:00:05,000\n{\\an8}夢\n\n2\n00:00:01,000 --> "
              "00:00:05,000\n做\n\n3\n00:00:06,000 --> 00:00:07,000\n台词\n\n");
}

TEST(DialogueOnly, BadInputGivesAResultWithANote) {
    // Every event on one style, all of them signs: nothing tells dialogue apart, so all stays.
    const std::string allSigns = Ass(FrameCopies(100, 3, "Default", "招牌"));
    const ConvertedSubtitle signs =
        ConvertSubtitle(allSigns, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
    EXPECT_TRUE(signs.changed);
    // The copies at 01.00, 01.04 and 01.08 end at 01.12, so folding them yields one cue of 120 ms.
    EXPECT_EQ(signs.text, "1\n00:00:01,000 --> 00:00:01,120\n招牌\n\n");
    EXPECT_NE(signs.dialogueNote.find("没有找到对白"), std::string::npos) << signs.dialogueNote;

    // A style table that names no styles: the events still read and convert.
    const std::string noStyles = Ass(
        {Event("01.00", "02.00", "Default", "你好"), Event("03.00", "04.00", "Whatever", "再见")},
        "");
    // The Whatever style appears in no table, and the table is empty anyway, yet both events come
    // out as dialogue.
    EXPECT_EQ(
        ConvertSubtitle(noStyles, {SubtitleTarget::Srt, LineChoice::Both, 0, {}}).text,
        "1\n00:00:01,000 --> 00:00:02,000\n你好\n\n2\n00:00:03,000 --> 00:00:04,000\n再见\n\n");

    // An SRT that is only tags shows nothing: written as it came, with a note.
    const std::string onlyTags = "1\n00:00:01,000 --> 00:00:02,000\n<i></i>{\\pos(1,1)}\n\n";
    const ConvertedSubtitle tags =
        ConvertSubtitle(onlyTags, {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
    // A cue made only of tags shows nothing, so conversion is refused: changed is false, the input
    // comes back unchanged, and at least one note is given.
    EXPECT_FALSE(tags.changed);
    EXPECT_EQ(tags.text, onlyTags);
    EXPECT_FALSE(tags.notes.empty());
}

TEST(DialogueOnly, AHundredThousandEffectEventsStayBounded) {
    // One OP line drawn 100,000 times, frame by frame, each copy moved, with particles between,
    // and a crowd of signs all at once: a few cues come out, in linear time.
    std::vector<std::string> events;
    events.reserve(100'020);
    for (int i = 0; i < 100'000; ++i) {
        // Each event lasts 40 ms, so i * 40 is its start; the format splits that into minutes,
        // seconds and centiseconds.
        const int ms = i * 40;
        char times[64];
        std::snprintf(times, sizeof times, "0:%02d:%02d.%02d,0:%02d:%02d.%02d", ms / 60000,
                      ms / 1000 % 60, ms / 10 % 100, (ms + 40) / 60000, (ms + 40) / 1000 % 60,
                      (ms + 40) / 10 % 100);
        // The \pos x cycles through 0 to 639, and on odd i the text is a ■ particle instead of the
        // lyric.
        events.push_back("Dialogue: 0," + std::string(times) + ",OP-JP,,0,0,0,,{\\pos(" +
                         std::to_string(i % 640) + ",10)}" + (i % 2 ? "■" : "夢を見て"));
    }
    // Twenty different Default lines are all shown from 01.00 to 03.00, more at once than the
    // output allows, and the note must report it.
    for (int i = 0; i < 20; ++i)
        events.push_back(Event("01.00", "03.00", "Default", "台词" + std::to_string(i)));
    const ConvertedSubtitle converted =
        ConvertSubtitle(Ass(events), {SubtitleTarget::Srt, LineChoice::Both, 0, {}});
    EXPECT_TRUE(converted.changed);
    // The whole output must stay under 64 KiB while still holding the lyric.
    EXPECT_LT(converted.text.size(), 64u * 1024);
    EXPECT_NE(converted.text.find("夢を見て"), std::string::npos);
    EXPECT_NE(converted.dialogueNote.find("同时出现的字幕太多"), std::string::npos)
        << converted.dialogueNote;
}

}  // namespace
}  // namespace varneth::pack
