// Chinese fansub release names, each paired as a user has it: a pack of one subtitle beside a
// folder of a season's videos 1 to 130, so that any number misread lands on a real video and shows
// as a wrong pair; and the other way round, the release name on the video beside a pack of plain
// "Show - NN" subtitles.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pack/episodes/episode_matching.h"

namespace varneth::pack {
namespace {

constexpr int kRefused = -1;

std::string Numbered(const char* form, int episode) {
    char name[64];
    std::snprintf(name, sizeof name, form, episode);
    return name;
}

// The episode the subtitle `name` pairs with, or kRefused.
int PairedAsSubtitle(const std::string& name) {
    std::vector<FolderVideo> videos;
    for (int e = 1; e <= 130; ++e) {
        const std::string video = Numbered("Show - %02d.mkv", e);
        videos.push_back({"/videos/" + video, video});
    }
    const EpisodeMatch match = PairEpisodes({{"1", name + ".ass", "chs"}}, videos);
    return match.pairs.empty() ? kRefused : match.pairs.front().episode;
}

int PairedAsVideo(const std::string& name) {
    std::vector<SubtitleToPair> subtitles;
    for (int e = 1; e <= 130; ++e)
        subtitles.push_back({std::to_string(e), Numbered("Show - %02d.ass", e), "chs"});
    const EpisodeMatch match =
        PairEpisodes(subtitles, {{"/videos/" + name + ".mkv", name + ".mkv"}});
    return match.pairs.empty() ? kRefused : match.pairs.front().episode;
}

TEST(FansubNames, PairRightOrAreRefusedNeverWrong) {
    const struct {
        const char* name;
        int episode;
        const char* why;
    } cases[] = {
        // A note about another episode beside the release's own number.
        {"[Lilith-Raws] Shingeki no Kyojin - 75 [WebRip 1080p HEVC AAC][CHT](76集之后今冬放送)", 75,
         "' - 75 ' wins over a note that episodes from 76 air this winter"},
        {"[桜都字幕组][Princess Concerto][36][繁]【37集1月11日播出】", 36,
         "'[36]' wins over a note of when 37 airs"},
        {"[桜都字幕组][Princess Concerto][36][简]【第37集1月11日播出】", 36, "also with 第"},
        {"[组] 标题【37集1月11日播出】", kRefused, "a note alone names no episode"},
        {"[组] 标题 (76集之后今冬放送)", kRefused, "nor in parentheses"},
        {"[组] 标题 - 01 (全12集)", 1, "全12集 counts the season"},
        {"[组][标题][全12集][简体]", kRefused, "a count is never an episode"},
        {"[风车字幕组][名侦探柯南][87集][米花町之谜（前篇）][简体]", 87,
         "N集 alone in its bracket"},
        {"[组][标题][12集完]", 12, "N集 and the last-episode mark"},
        {"呪術廻戦 第2期 01話「タイトル」", 1, "01話 outside a bracket"},
        // Words of a title that look like specials.
        {"[NC-Raws] takt op.Destiny - 01 (B-Global 1920x1080 HEVC AAC MKV)", 1, "op in a title"},
        {"[ANi] 物語系列 番外＆怪物季 - 03 [1080P][Baha][WEB-DL][AAC AVC][CHT]", 3,
         "番外 in a title"},
        {"[LoliHouse] 物語系列 番外季&怪物季 - 03 [WebRip 1080p HEVC-10bit AAC]", 3, "番外季"},
        {"[ANi] PV=nRT - 01 [1080P][Baha][WEB-DL][AAC AVC][CHT][MP4]", 1, "PV in a title"},
        {"[Group] Show - OP [1080p]", kRefused, "an opening standing alone"},
        {"[Group] Show OP.1080p", kRefused, "an opening at the end"},
        {"Show.OP.Theme.01", kRefused,
         "an opening's name glued on, with no form naming an episode"},
        {"[Group] Show - 01 OP.ED.Lyrics", kRefused, "openings glued on after the episode"},
        {"[组] 标题 番外 01", kRefused, "番外 at the number"},
        {"[组][标题][番外][01]", kRefused, "番外 alone in its bracket"},
        // The release's number, dressed.
        {"[喵萌奶茶屋&LoliHouse] Title [19rev][WebRip 1080p HEVC-10bit AAC][简繁日内封字幕]", 19,
         "a revised release"},
        {"[桜都字幕组][标题][01Pre][GB][1080P]", 1, "an early release"},
        {"[雪飄工作室][标题][07-End][1080p][简繁外挂]", 7, "-End"},
        {"[组][标题][03（完）][简体]", 3, "（完）"},
        {"[组][标题][38（下周停播）][1080P]", 38, "a note of a pause next week"},
        {"[组][标题][13 (TV未放送)][1080P]", 13, "a note that TV did not air it"},
        {"[组][标题][04_半神们的卡农曲][1080P]", 4, "the episode's title"},
        {"Title [04_半神们的卡农曲][WebRip 1080p HEVC-10bit AAC]", 4, "after a title in words"},
        {"【组】标题【03_V2】【1080P】", 3, "a version after an underscore"},
        {"[Kirara Fantasia] Title - 12End [WebRip 1080p][简繁]", 12, "12End after a dash"},
        {"[组]标题『18』[1080P]", 18, "corner brackets"},
        {"[组] Title Season 2- 09 [1080p]", 9, "a dash glued to the season before it"},
        {"[组] Boruto -Naruto Next Generations- 65 [1080p]", 65, "a dash glued to a word"},
        // Near-misses: what is not sure stays refused.
        {"[组][86 不存在的战区] 01 [1080P]", kRefused, "a title starting with a number"},
        {"[组][标题][01 预告]", kRefused, "a preview"},
        {"[组][标题][01(预告)]", kRefused, "a preview in parentheses"},
        {"[组][标题][10 周年纪念]", kRefused, "an anniversary"},
        {"[组][标题][01 sp]", kRefused, "letters after the number"},
        {"[组][标题][01 第二季]", kRefused, "a season beside the number"},
        {"[组][标题][01(02)]", kRefused, "a number in the note"},
        {"[组] 标题 01- 02 [1080p]", kRefused, "a range with a glued dash"},
        {"[组] 标题 - 01- 02 [1080p]", kRefused, "two numbers"},
        {"[组][标题][01-02][简体]", kRefused, "a range"},
        {"[组][标题][11.5][简体]", kRefused, "a half episode"},
        {"[组][标题][2021]", kRefused, "a year"},
        {"[组] 约会大作战III 12 [1080p]", kRefused, "a lone number after another title"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PairedAsSubtitle(c.name), c.episode) << c.name << ": " << c.why;
        EXPECT_EQ(PairedAsVideo(c.name), c.episode) << c.name << " (the video): " << c.why;
    }
}

}  // namespace
}  // namespace varneth::pack
