/*
 * Tests how subtitle entries from a pack are paired with the videos of one folder. Each test
 * creates the videos as files in a scratch folder, calls MatchEpisodes with the entries and the
 * folder, and turns the result into plain strings through SeenIn: paired entries with the name
 * they would be written under, unpaired entries with a reason key, and the videos left without a
 * subtitle. Target names are built from the video's stem, the tag and the subtitle's own
 * extension. Other tests cover pairing a given video list, which files of a folder count as
 * videos, folders that cannot be read, very long paths, names in arbitrary bytes, and the JSON and
 * text reports.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "pack/episodes/episode_matching.h"
#include "pack/extract/target_folder.h"
#include "pack/json/episode_match_report.h"
#include "pack/system/utf8_path.h"
#include "pack_builder.h"
#include "system_files.h"

namespace varneth::pack {
namespace {

using testing::ScratchFolder;
namespace fs = std::filesystem;

// Creates the file, or truncates an existing one, leaving a single zero byte in it.
void Touch(const fs::path& file) {
    std::ofstream(file, std::ios::binary).put('\0');
}

// A subtitle entry as the tests give it: its path inside the pack and the language tag placed
// before the extension.
struct Sub {
    std::string path;
    std::string tag;
};

// Ids are the positions, written #0, #1 and so on; the reports echo them, but these tests match on
// entry paths.
std::vector<SubtitleToPair> Subtitles(const std::vector<Sub>& subs) {
    std::vector<SubtitleToPair> out;
    for (std::size_t i = 0; i < subs.size(); ++i)
        out.push_back({"#" + std::to_string(i), subs[i].path, subs[i].tag});
    return out;
}

// What the user sees: "entry -> target", "entry: reason", and the videos left without.
struct Seen {
    // Each pair as "entry -> target name", in the order MatchEpisodes reports them.
    std::vector<std::string> pairs;
    // Each unpaired entry as "entry: key", the key being UnpairedKey of its reason.
    std::vector<std::string> unpaired;
    // Names of the folder's videos that got no subtitle.
    std::vector<std::string> without;
};

// Besides collecting the strings, this checks that each pair's target lies directly in the given
// folder, so a test fails if any target would land elsewhere.
Seen SeenIn(const EpisodeMatch& match, const fs::path& folder) {
    Seen seen;
    for (const EpisodePair& pair : match.pairs) {
        EXPECT_EQ(pair.target.parent_path(), folder) << pair.entryPath;
        seen.pairs.push_back(pair.entryPath + " -> " + pair.targetName);
    }
    for (const UnpairedSubtitle& subtitle : match.unpaired)
        seen.unpaired.push_back(subtitle.entryPath + ": " +
                                std::string(UnpairedKey(subtitle.reason)));
    for (const FolderVideo& video : match.videosWithout)
        seen.without.push_back(video.name);
    return seen;
}

// Each row sets up the folder's videos and the pack's entries and gives the exact outcome: a pair
// only where the episode is settled, everything else unpaired with its reason.
TEST(MatchEpisodes, PairsOnlyWhatIsSure) {
    const struct {
        const char* why;
        std::vector<std::string> videos;
        std::vector<Sub> subtitles;
        // The expected lists are ordered as reported, so a change of order fails the row too.
        std::vector<std::string> pairs;
        std::vector<std::string> unpaired;
        std::vector<std::string> without;
    } cases[] = {
        {"a missing episode on either side, two languages",
         {"Sea.Family.S01E01.1080p.mkv", "Sea.Family.S01E02.1080p.mkv",
          "Sea.Family.S01E04.1080p.mkv"},
         {{"海上家庭.S01E01.简体.srt", "chs"},
          {"海上家庭.S01E01.繁体.srt", "cht"},
          {"海上家庭.S01E02.简体.srt", "chs"},
          {"海上家庭.S01E03.简体.srt", "chs"}},
         {"海上家庭.S01E01.简体.srt -> Sea.Family.S01E01.1080p.chs.srt",
          "海上家庭.S01E01.繁体.srt -> Sea.Family.S01E01.1080p.cht.srt",
          "海上家庭.S01E02.简体.srt -> Sea.Family.S01E02.1080p.chs.srt"},
         {"海上家庭.S01E03.简体.srt: noVideo"},
         {"Sea.Family.S01E04.1080p.mkv"}},
        {"forms differ on the two sides; videos without season take the pack's only one",
         {"[Group] Sea Family - 01 [1080p].mkv", "[Group] Sea Family - 02 [1080p].mkv"},
         {{"[字幕组][Sea Family][01][1080P][简繁].ass", "chs"},
          {"海上家庭 第二集.srt", "chs"},
          {"海上家庭.S01E01.eng.srt", "eng"}},
         {"[字幕组][Sea Family][01][1080P][简繁].ass -> [Group] Sea Family - 01 [1080p].chs.ass",
          "海上家庭.S01E01.eng.srt -> [Group] Sea Family - 01 [1080p].eng.srt",
          "海上家庭 第二集.srt -> [Group] Sea Family - 02 [1080p].chs.srt"},
         {},
         {}},
        {"two seasons: a bare [01] has no season to take",
         {"Show.S01E01.mkv", "Show.S02E01.mkv"},
         {{"Show.S02E01.srt", "chs"},
          {"[Group][Show][01].ass", "chs"},
          {"Show 第2季 第1集.srt", "cht"}},
         {"Show.S02E01.srt -> Show.S02E01.chs.srt", "Show 第2季 第1集.srt -> Show.S02E01.cht.srt"},
         {"[Group][Show][01].ass: noSeason"},
         {"Show.S01E01.mkv"}},
        {"a folder in the pack names the season",
         {"Show.S01E01.mkv", "Show.S02E01.mkv", "Show.S02E02.mkv"},
         {{"Show.S02/01.srt", "chs"}, {"Show.S02/02.srt", "chs"}},
         {"Show.S02/01.srt -> Show.S02E01.chs.srt", "Show.S02/02.srt -> Show.S02E02.chs.srt"},
         {},
         {"Show.S01E01.mkv"}},
        {"specials never pair, not even with a special video",
         {"Show.S00E01.mkv", "Show.S01E01.mkv"},
         {{"Show.S00E01.srt", "chs"},
          {"Show OVA.srt", "chs"},
          {"Show 特别篇.srt", "chs"},
          {"SPs/Show 01.srt", "chs"},
          {"Show - 01.5.srt", "chs"}},
         {},
         {"Show.S00E01.srt: special", "Show OVA.srt: special", "Show 特别篇.srt: special",
          "SPs/Show 01.srt: special", "Show - 01.5.srt: special"},
         {"Show.S00E01.mkv", "Show.S01E01.mkv"}},
        {"the same episode twice in one language: both, the second with .2 before the tag",
         {"Show.S01E01.mkv"},
         {{"a/Show.S01E01.srt", "chs"}, {"b/Show.S01E01.srt", "chs"}},
         {"a/Show.S01E01.srt -> Show.S01E01.chs.srt", "b/Show.S01E01.srt -> Show.S01E01.2.chs.srt"},
         {},
         {}},
        {"two videos claim one episode; ranges and names without episode are left to the user",
         {"Show.S01E01.mkv", "Show.S01E01.REPACK.mp4"},
         {{"Show.S01E01.srt", "chs"}, {"Show.S01E01-E02.srt", "chs"}, {"Show.srt", "chs"}},
         {},
         {"Show.S01E01.srt: twoVideos", "Show.S01E01-E02.srt: episodeRange", "Show.srt: noEpisode"},
         {"Show.S01E01.REPACK.mp4", "Show.S01E01.mkv"}},
        {"videos without season and a pack of two seasons",
         {"Show - 01.mkv"},
         {{"Show.S01E01.srt", "chs"}, {"Show.S02E01.srt", "chs"}},
         {},
         {"Show.S01E01.srt: videoWithoutSeason", "Show.S02E01.srt: videoWithoutSeason"},
         {"Show - 01.mkv"}},
        {"names that hold only a number, on both sides",
         {"01.mkv", "02.mkv", "03.MKV"},
         {{"01.srt", "chs"}, {"02.srt", "chs"}},
         {"01.srt -> 01.chs.srt", "02.srt -> 02.chs.srt"},
         {},
         {"03.MKV"}},
        {"names that climb out keep only their safe last part",
         {"Show.S01E01.mkv", "Show.S01E02.mkv"},
         {{"../../Show.S01E01.srt", "chs"}, {"..\\..\\evil\\Show.S01E02.srt", "jpn"}},
         {"../../Show.S01E01.srt -> Show.S01E01.chs.srt",
          "..\\..\\evil\\Show.S01E02.srt -> Show.S01E02.srt"},
         {},
         {}},
        {"openings, endings, previews, commercials and menus are specials, whatever comes first",
         {"Show - 01.mkv", "Show - 02.mkv"},
         {{"Show OP01.ass", "chs"},
          {"Show OP02.ass", "chs"},
          {"Show - 01.ass", "chs"},
          {"Show ED.ass", "chs"},
          {"Show PV1.ass", "chs"},
          {"Show CM02.ass", "chs"},
          {"Show Menu.ass", "chs"},
          {"Show - 02.ass", "chs"}},
         {"Show - 01.ass -> Show - 01.chs.ass", "Show - 02.ass -> Show - 02.chs.ass"},
         {"Show OP01.ass: special", "Show OP02.ass: special", "Show ED.ass: special",
          "Show PV1.ass: special", "Show CM02.ass: special", "Show Menu.ass: special"},
         {}},
        {"a lone number after the videos' own title, and none after another title",
         {"Laughing Salesman - 13.mkv", "Laughing Salesman - 14.mkv", "Special A - 01.mkv"},
         {{"[Evil-Saizen]_Laughing_Salesman_14_[DVD][1C98686A].srt", "chs"},
          {"[BakaWolf] Special A 01 (H.264) [C83164B9].srt", "chs"},
          {"Laughing Salesman 2 13.srt", "chs"},
          {"The Other Show 13.srt", "chs"}},
         {"[Evil-Saizen]_Laughing_Salesman_14_[DVD][1C98686A].srt -> Laughing Salesman - "
          "14.chs.srt",
          "[BakaWolf] Special A 01 (H.264) [C83164B9].srt -> Special A - 01.chs.srt"},
         {"Laughing Salesman 2 13.srt: noEpisode", "The Other Show 13.srt: noEpisode"},
         {"Laughing Salesman - 13.mkv"}},
        {"a file named by a hash in a folder named for the episode",
         {"Zoo.S02E05.mkv", "Zoo.S02E06.mkv"},
         {{"Zoo.S02E05.1080p.WEB-DL.DD5.1.H.264.HKD/160725_02.srt", "chs"}},
         {"Zoo.S02E05.1080p.WEB-DL.DD5.1.H.264.HKD/160725_02.srt -> Zoo.S02E05.chs.srt"},
         {},
         {"Zoo.S02E06.mkv"}},
        {"an empty folder", {}, {{"Show.S01E01.srt", "chs"}}, {}, {"Show.S01E01.srt: noVideo"}, {}},
    };
    // Each row gets a fresh scratch folder, so no row sees another row's videos.
    for (const auto& c : cases) {
        const ScratchFolder folder;
        for (const std::string& video : c.videos)
            Touch(folder / video);
        // Subtitles numbers the entries within the row, so ids restart at #0.
        const EpisodeMatch match = MatchEpisodes(Subtitles(c.subtitles), folder.path());
        // ASSERT ends the whole test on a folder error, since the lists checked below would mean
        // nothing.
        ASSERT_EQ(match.error, FolderError::None) << c.why;
        const Seen seen = SeenIn(match, folder.path());
        EXPECT_EQ(seen.pairs, c.pairs) << c.why;
        EXPECT_EQ(seen.unpaired, c.unpaired) << c.why;
        EXPECT_EQ(seen.without, c.without) << c.why;
    }
}

// A subtitle's name starts with its video's stem and cannot be shortened: past the system's limit
// on one name, that one subtitle is left unpaired with its reason and the season goes on.
TEST(PairEpisodes, ANameTooLongForTheSystemLeavesOnlyThatSubtitleOut) {
    // The stem is 245 letters plus .S01E01, 252 characters; adding .chs.eng.srt gives a
    // 264-character subtitle name, while the name built for Show.S01E02 stays short.
    const std::string stem = std::string(245, 'x') + ".S01E01";
    const std::vector<FolderVideo> videos{{"/v/" + stem + ".mkv", stem + ".mkv"},
                                          {"/v/Show.S01E02.mkv", "Show.S01E02.mkv"}};
    // PairEpisodes takes the video list as given and reads no folder, so the over-long video need
    // not exist on disk.
    const EpisodeMatch match = PairEpisodes(
        Subtitles({{"Show.S01E01.srt", "chs.eng"}, {"Show.S01E02.srt", "chs.eng"}}), videos);
    // "/v" is only what SeenIn checks the targets against: each target must sit beside its video.
    const Seen seen = SeenIn(match, "/v");
    EXPECT_EQ(seen.pairs, std::vector<std::string>{"Show.S01E02.srt -> Show.S01E02.chs.eng.srt"});
    EXPECT_EQ(seen.unpaired, std::vector<std::string>{"Show.S01E01.srt: nameTooLong"});
}

// Only the videos directly in the folder count: the .nfo is ignored, the video inside extras is a
// level down, and the folder named like a video is no file, so S01E02 finds no video even with
// thousands of other files around.
TEST(MatchEpisodes, ListsOnlyTheVideosOfTheFolderItself) {
    const ScratchFolder folder;
    Touch(folder / "Show.S01E01.mkv");
    Touch(folder / "Show.S01E01.nfo");
    fs::create_directory(folder / "extras");
    Touch(folder / "extras" / "Show.S01E02.mkv");
    fs::create_directory(folder / "Show.S01E03.mkv");  // a folder with a video's name
    // Thousands of other files around the videos.
    for (int i = 0; i < 3000; ++i)
        Touch(folder / ("note" + std::to_string(i) + ".txt"));

    const EpisodeMatch match = MatchEpisodes(
        Subtitles({{"Show.S01E01.srt", "chs"}, {"Show.S01E02.srt", "chs"}}), folder.path());
    ASSERT_EQ(match.error, FolderError::None);
    const Seen seen = SeenIn(match, folder.path());
    EXPECT_EQ(seen.pairs, std::vector<std::string>{"Show.S01E01.srt -> Show.S01E01.chs.srt"});
    EXPECT_EQ(seen.unpaired, std::vector<std::string>{"Show.S01E02.srt: noVideo"});
}

TEST(MatchEpisodes, AFolderThatCannotBeReadIsAnErrorWithNothingPartial) {
    const ScratchFolder scratch;
    Touch(scratch / "file.mkv");
    // The folder is made with a video in it and then removed, so the path once existed but is gone
    // when matched.
    fs::create_directory(scratch / "gone");
    Touch(scratch / "gone" / "Show.S01E01.mkv");
    fs::remove_all(scratch / "gone");
    const struct {
        fs::path folder;
        FolderError error;
        const char* key;
    } cases[] = {
        {scratch / "gone", FolderError::Missing, "folderMissing"},
        {scratch / "file.mkv", FolderError::NotAFolder, "notAFolder"},
    };
    // A missing folder and a path that is a file must each give their own error, an empty match,
    // and reports that carry nothing but that error.
    for (const auto& c : cases) {
        const EpisodeMatch match = MatchEpisodes(Subtitles({{"Show.S01E01.srt", "chs"}}), c.folder);
        EXPECT_EQ(match.error, c.error) << c.key;
        EXPECT_TRUE(match.pairs.empty() && match.unpaired.empty() && match.videosWithout.empty());
        // The JSON still holds all three lists, empty, after the error key.
        EXPECT_EQ(EpisodeMatchJson(match), std::string("{\"error\":\"") + c.key +
                                               "\",\"pairs\":[],\n\"unpaired\":[],\n"
                                               "\"videosWithout\":[]}\n");
        // The text report must contain the error's message as FolderErrorMessage gives it.
        EXPECT_NE(EpisodeMatchText(match).find(FolderErrorMessage(c.error)), std::string::npos);
    }
    // With a limit of 0, the single video file.mkv is already too many: the listing fails as a
    // whole and returns no video at all.
    const FolderVideos capped = ListFolderVideos(scratch.path(), 0);
    EXPECT_EQ(capped.error, FolderError::TooManyVideos);
    EXPECT_TRUE(capped.videos.empty());
}

// The folder's path runs past 300 characters, and the listing and matching must work from its
// ordinary path form.
TEST(MatchEpisodes, AFolderPast260CharactersIsListed) {
    const ScratchFolder scratch;
    // Chinese and kana in each part; the folder's path is past 300 characters on every system.
    const std::string part = "\xE5\xAD\x97\xE5\xB9\x95\xE3\x83\x89\xE3\x83\xA9\xE3\x83\x9E " +
                             std::string(94, 'x');  // 字幕ドラマ and 94 letters: 100 characters
    const fs::path folder =
        scratch.path() / PathFromUtf8(part) / PathFromUtf8(part) / PathFromUtf8(part);
    // Three 100-character parts below the scratch path give more than 300 code units, whether the
    // native string counts UTF-8 bytes or UTF-16 units.
    ASSERT_GT(folder.native().size(), 300u);
    // Made through the forms that pass 260 characters: the extraction's folder, the long form.
    ASSERT_TRUE(TargetFolder(folder).Open().ok());
    // The files are created through the form without the length limit, while the listing and
    // matching below get the ordinary path and must handle its length themselves.
    const fs::path seen = testing::WithoutLengthLimit(folder);
    const std::string video = "\xE5\x89\xA7 Show.S01E01.mkv";  // 剧 Show.S01E01.mkv
    Touch(seen / PathFromUtf8(video));
    Touch(seen / "Show.S01E02.mkv");
    Touch(seen / "notes.txt");

    // The expected entries use the ordinary folder path and the UTF-8 name; notes.txt is left out,
    // and Show.S01E02.mkv comes first, matching the byte order of the UTF-8 names.
    const FolderVideos listed = ListFolderVideos(folder);
    ASSERT_EQ(listed.error, FolderError::None);
    const std::vector<FolderVideo> expected = {
        {folder / "Show.S01E02.mkv", "Show.S01E02.mkv"},
        {folder / PathFromUtf8(video), video},
    };
    EXPECT_EQ(listed.videos, expected);
    const EpisodeMatch match = MatchEpisodes(Subtitles({{"Show.S01E01.srt", "chs"}}), folder);
    ASSERT_EQ(match.error, FolderError::None);
    // The target keeps the video's whole stem, its leading Chinese character included.
    EXPECT_EQ(SeenIn(match, folder).pairs,
              std::vector<std::string>{"Show.S01E01.srt -> \xE5\x89\xA7 Show.S01E01.chs.srt"});
    // The deep tree is removed through the test helper before the scratch folder itself goes.
    testing::RemoveTree(scratch.path() / PathFromUtf8(part));
}

TEST(MatchEpisodes, AVideoNameInAnyBytesIsShownValidAndWrittenBesideTheRealFile) {
    // Only where paths are byte strings can a name hold bytes that are not UTF-8; where paths are
    // wide strings the test is skipped.
    if (!std::is_same_v<fs::path::value_type, char>) {
        GTEST_SKIP() << "Windows names are UTF-16, never bytes to repair";
    }
    const ScratchFolder folder;
    const std::string raw =
        "Show.S01E01.\xB5\xE7.mkv";  // code page 936 bytes, two ill-formed parts in UTF-8
    Touch(folder.path() / fs::path(raw));
    const EpisodeMatch match =
        MatchEpisodes(Subtitles({{"Show.S01E01.srt", "chs"}}), folder.path());
    ASSERT_EQ(match.pairs.size(), 1u);
    const EpisodePair& pair = match.pairs.front();
    // The shown name has each ill-formed part replaced by U+FFFD, so reports get valid UTF-8.
    EXPECT_EQ(pair.video.name, "Show.S01E01.\xEF\xBF\xBD\xEF\xBF\xBD.mkv");
    // The target path keeps the raw bytes, so the subtitle is written next to the real file and
    // not beside a repaired name that does not exist.
    EXPECT_EQ(pair.target, folder.path() / fs::path("Show.S01E01.\xB5\xE7.chs.srt"));
    // The target name shown to the user is the repaired form, so it differs from the bytes of the
    // target path.
    EXPECT_EQ(pair.targetName, "Show.S01E01.\xEF\xBF\xBD\xEF\xBF\xBD.chs.srt");
}

// One paired and one unpaired entry fill both reports. "SP" in quotes is enough to make the second
// entry a special. The JSON escapes those quotes and gives each pair its id, season, episode and
// tag.
TEST(EpisodeMatchReport, TextAndJsonSayTheSame) {
    const ScratchFolder folder;
    Touch(folder / "Show.S01E01.mkv");
    Touch(folder / "Show.S01E02.mkv");
    const EpisodeMatch match =
        MatchEpisodes({{"id-7", "Show.S01E01.简体.srt", "chs"}, {"id-8", "Show \"SP\".srt", "chs"}},
                      folder.path());
    EXPECT_EQ(EpisodeMatchJson(match),
              "{\"pairs\":[\n"
              "{\"entry\":\"Show.S01E01.简体.srt\",\"id\":\"id-7\",\"video\":\"Show.S01E01.mkv\","
              "\"target\":\"Show.S01E01.chs.srt\","
              "\"season\":1,\"episode\":1,\"tag\":\"chs\"}],\n"
              "\"unpaired\":[\n{\"entry\":\"Show "
              "\\\"SP\\\".srt\",\"id\":\"id-8\",\"reason\":\"special\"}],\n"
              "\"videosWithout\":[\"Show.S01E02.mkv\"]}\n");
    // The text report heads each paired video with its SxxEyy and indents its entries below, then
    // lists the unpaired entries with a readable reason and the videos without a subtitle, leaving
    // the quotes unescaped.
    EXPECT_EQ(EpisodeMatchText(match),
              "S01E01  Show.S01E01.mkv\n"
              "    Show.S01E01.简体.srt -> Show.S01E01.chs.srt\n"
              "未配对的字幕：\n"
              "    Show \"SP\".srt：特别篇，不与正片配对\n"
              "没有字幕的视频：\n"
              "    Show.S01E02.mkv\n");
}

}  // namespace
}  // namespace varneth::pack
