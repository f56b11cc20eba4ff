/*
 * Checks ReadEpisodeName and ReadEpisodeNames against tables of file and folder names. The first
 * test reads each name alone and compares every field of the result with an Expected row: season,
 * episode, special flag, range and the rule that decided. In that row -1 stands for an absent
 * number, and an empty row means nothing is read. The second test reads sets of names together and
 * checks only each name's episode, covering numbers that are settled only by comparing names that
 * are alike. Each failure message carries the name and the row's reason, so a broken row can be
 * found in its table.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pack/episodes/episode_name.h"

namespace varneth::pack {
namespace {

// Marks a number the row expects to be absent; Optional turns it into std::nullopt, so no row can
// expect a real -1.
constexpr int kNone = -1;

// The defaults describe a name that yields nothing: no season or episode, not special, no range
// and rule None. A row written {} therefore asserts that every field stays empty, as for "01.srt"
// read alone.
struct Expected {
    int season = kNone;
    int episode = kNone;
    bool special = false;
    // Empty in most rows. A row with a range sets episode to kNone, so "Show.S01E01-E02.srt"
    // expects season 1, no episode and range {1, 2}.
    std::optional<EpisodeRange> range;
    // The rule expected to have decided. kNoRule is also expected where a special or a season is
    // read without an episode, as in "Show OVA.srt" or "Show.S02.1080p".
    EpisodeRule rule = EpisodeRule::None;
};

// Maps the sentinel so a row compares directly with EpisodeName's optional fields: 3 gives an
// optional holding 3, and -1 gives std::nullopt.
std::optional<int> Optional(int value) {
    return value == kNone ? std::nullopt : std::optional<int>(value);
}

// Uses EXPECT rather than ASSERT, so one row reports every field that differs and the loop still
// goes on to the next row.
void ExpectRead(const EpisodeName& got, const Expected& expected, const std::string& what) {
    EXPECT_EQ(got.season, Optional(expected.season)) << what;
    EXPECT_EQ(got.episode, Optional(expected.episode)) << what;
    EXPECT_EQ(got.special, expected.special) << what;
    EXPECT_EQ(got.range, expected.range) << what;
    EXPECT_EQ(got.rule, expected.rule) << what;
}

// Short aliases keep each table row on one line.
constexpr auto kSE = EpisodeRule::SeasonEpisode;
constexpr auto kHan = EpisodeRule::HanOrdinal;
constexpr auto kMark = EpisodeRule::EpisodeMark;
constexpr auto kLoose = EpisodeRule::Loose;
constexpr auto kNoRule = EpisodeRule::None;

// Rows are grouped by the form expected to decide. A name carrying noise, such as resolutions,
// years, codecs, CRCs, audio channels or copy suffixes, must yield its episode or nothing, never
// the noise number. For example, "Show.S01E04.5.1.x264.mkv" reads episode 4, not a half.
TEST(ReadEpisodeName, FormsNoiseAndEdges) {
    // One row: the name, what it must read to, and a reason that is printed on failure.
    const struct {
        const char* name;
        Expected expected;
        const char* why;
    } cases[] = {
        // The explicit forms.
        {"Sea.Family.S01E01.1080p.WEB-DL.mkv", {1, 1, false, {}, kSE}, "S01E01 in a release name"},
        {"海上家庭.S01E01.简体.srt", {1, 1, false, {}, kSE}, "S01E01 beside Han words"},
        {"show.s1e1.srt", {1, 1, false, {}, kSE}, "s1e1"},
        {"Show 1x01.ass", {1, 1, false, {}, kSE}, "1x01"},
        {"Show.S02.EP05.srt", {2, 5, false, {}, kSE}, "season and episode apart"},
        {"Show.S01E100.srt", {1, 100, false, {}, kSE}, "three digits are never cut to two"},
        {"86 (2021) - S01E03 - 4K.mkv", {1, 3, false, {}, kSE}, "86, a year and 4K stay noise"},
        {"Show.S01E01-E02.srt", {1, kNone, false, EpisodeRange{1, 2}, kSE}, "a range"},
        {"Show.S01E03E04.mkv", {1, kNone, false, EpisodeRange{3, 4}, kSE}, "a glued range"},
        {"Show.S00E01.srt", {0, 1, true, {}, kSE}, "season 0 is specials"},
        {"Show.S01E05v2.srt", {1, 5, false, {}, kSE}, "a version after the episode"},
        {"Show.S01E04.5.1.x264.mkv", {1, 4, false, {}, kSE}, "5.1 is audio, not a half"},
        // 第N集 and its kin.
        {"海上家庭 第十二集.srt", {kNone, 12, false, {}, kHan}, "Han numerals"},
        {"海上家庭 第二季 第1集.srt", {2, 1, false, {}, kHan}, "第N季 for the season"},
        {"番组 第01话.ass", {kNone, 1, false, {}, kHan}, "话"},
        {"番組 第3話.ass", {kNone, 3, false, {}, kHan}, "話"},
        {"番組 第 4 回.ass", {kNone, 4, false, {}, kHan}, "回 with spaces"},
        {"剧 第二十一集.srt", {kNone, 21, false, {}, kHan}, "二十一"},
        {"剧 第一百零五集.srt", {kNone, 105, false, {}, kHan}, "零 for the missing ten"},
        {"剧 第九百九十九集.srt", {kNone, 999, false, {}, kHan}, "the largest Han numeral"},
        {"剧 第一二集.srt", {}, "two Han digits in a row are no number"},
        {"剧 第一千集.srt", {}, "千 is beyond what names use"},
        {"剧 第1071集.srt", {kNone, 1071, false, {}, kHan}, "four digits"},
        {"剧 第2001集.srt", {kNone, 2001, false, {}, kHan}, "a year-like episode after 第"},
        {"剧 第1-2集.srt", {kNone, kNone, false, EpisodeRange{1, 2}, kHan}, "a range in Han form"},
        {"[组] 标题 #13 第1話.ass", {kNone, 1, false, {}, kHan}, "第1話 beside #13 wins"},
        {"[组] 标题 第1話 #01.ass", {kNone, 1, false, {}, kHan}, "第1話 beside #01"},
        {"海上家庭 特别篇.srt", {kNone, kNone, true, {}, kNoRule}, "特别篇"},
        {"海上家庭 特别篇 第1集.srt", {kNone, 1, true, {}, kHan}, "a numbered special"},
        // EP01 and E01.
        {"One.Piece.E1071.mkv", {kNone, 1071, false, {}, kMark}, "four digits after E"},
        {"Show EP01.srt", {kNone, 1, false, {}, kMark}, "EP01"},
        {"Show Ep. 05.srt", {kNone, 5, false, {}, kMark}, "Ep. 05"},
        {"Show Episode 7.srt", {kNone, 7, false, {}, kMark}, "Episode 7"},
        {"Show.E01-E02.srt", {kNone, kNone, false, EpisodeRange{1, 2}, kMark}, "E01-E02"},
        {"Show.E01-02.srt", {kNone, kNone, false, EpisodeRange{1, 2}, kMark}, "E01-02"},
        {"Show.E04.E-AC-3.mkv", {kNone, 4, false, {}, kMark}, "E-AC-3 is audio"},
        {"Show.E04.DDP5.1.H.265.HEVC.AAC.mkv", {kNone, 4, false, {}, kMark}, "codecs"},
        // The loose forms.
        {"[字幕组][Sea Family][01][1080P][简繁].ass", {kNone, 1, false, {}, kLoose}, "[01]"},
        {"[Group] Sea Family - 01 [1080p].mkv", {kNone, 1, false, {}, kLoose}, "' - 01 '"},
        {"【字幕组】海上家庭【01】.ass", {kNone, 1, false, {}, kLoose}, "【01】"},
        {"Show #01.srt", {kNone, 1, false, {}, kLoose}, "#01"},
        {"[Group] Show - 05v2 [1F5578AC].mkv", {kNone, 5, false, {}, kLoose}, "CRC and v2"},
        {"[Group] Show [12345678][03].mkv", {kNone, 3, false, {}, kLoose}, "an all-digit CRC"},
        {"[Group] 2.5 Jigen - 03 [1080p].mkv", {kNone, 3, false, {}, kLoose}, "2.5 in the title"},
        {"[Group] 86 - 03 [1080p].mkv", {kNone, 3, false, {}, kLoose}, "86 before the dash"},
        {"Show - 01 (1).srt", {kNone, 1, false, {}, kLoose}, "the copy suffix"},
        {"Show (2022) - 04.mkv", {kNone, 4, false, {}, kLoose}, "a year in brackets"},
        {"Show 2021 - 04.mkv", {kNone, 4, false, {}, kLoose}, "a bare year"},
        {"[Group][Show][12END][720p].mkv", {kNone, 12, false, {}, kLoose}, "12END"},
        {"[Group] Show - 1071 [1080p].mkv", {kNone, 1071, false, {}, kLoose}, "four digits"},
        {"Show - 100.mkv", {kNone, 100, false, {}, kLoose}, "three digits"},
        {"[Group] Show [01-02].mkv", {kNone, kNone, false, EpisodeRange{1, 2}, kLoose}, "range"},
        {"[Group] Show - 11.5 [1080p].mkv", {kNone, kNone, true, {}, kLoose}, "11.5 is a recap"},
        {"[Group] Show - 03 - 04.mkv", {}, "two loose numbers decide nothing"},
        {"[86][03].mkv", {}, "a number title in brackets decides nothing alone"},
        // Noise alone, specials, and names without an episode.
        {"Show (1).srt", {}, "the copy suffix is never an episode"},
        {"Show 4K 1080p 2160p 480p.mkv", {}, "resolutions"},
        {"Show.1920x1080.x264.10bit.srt", {}, "a frame size"},
        {"[NoobSubs] 06 Show Title (720p 8bit AAC).mp4",
         {kNone, 6, false, {}, kLoose},
         "8bit is noise: the number first is the only one"},
        {"01.srt", {}, "a bare number alone says nothing"},
        {"Show OVA.srt", {kNone, kNone, true, {}, kNoRule}, "OVA"},
        {"[Group] Show - SP01 [1080p].mkv", {kNone, kNone, true, {}, kNoRule}, "SP01"},
        {"Show.S01.SP.srt", {1, kNone, true, {}, kNoRule}, "SP with a season"},
        {"Show.S02.1080p", {2, kNone, false, {}, kNoRule}, "a folder gives a season"},
        {"Show Season 3", {3, kNone, false, {}, kNoRule}, "Season 3"},
        {"Spy.Family.S01E02.mkv", {1, 2, false, {}, kSE}, "Sp in a word is no special"},
        {"Ｓｈｏｗ 第０７集.srt", {kNone, 7, false, {}, kHan}, "full-width digits"},
        // Forms of real releases.
        {"[ANBU]_Princess_Lover!_-_01_[2048A39A].mkv", {kNone, 1, false, {}, kLoose}, "_-_01_"},
        {"[RH].Show.Name.-.03.[English.Dubbed].[1080p]", {kNone, 3, false, {}, kLoose}, ".-.03."},
        {"[Mezashite] Aikatsu! \xE2\x80\x92 100 [D035A39F].mkv",
         {kNone, 100, false, {}, kLoose},
         "a figure dash"},
        {"Series Title (2010) {01} Episode Title", {kNone, 1, false, {}, kLoose}, "{01}"},
        {"The Office - S06xE01.avi", {6, 1, false, {}, kSE}, "S06xE01"},
        {"Parks_and_Recreation-s03-x01.mkv", {3, 1, false, {}, kSE}, "s03-x01"},
        {"Series.Title.S01.E.01.English", {1, 1, false, {}, kSE}, "S01.E.01"},
        {"Series - 2x4 - New Car Smell.mkv", {2, 4, false, {}, kSE}, "NxM, one-digit episode"},
        {"2009x09 [SDTV].avi", {2009, 9, false, {}, kSE}, "a year as the season"},
        {"The Series - S42 E10591 - 2015-01-27", {42, 10591, false, {}, kSE}, "five digits"},
        {"[0x539] Somali - S01E01 (WEB 1080p) [BB7C6531].mkv",
         {1, 1, false, {}, kSE},
         "a hexadecimal group tag is no season 0"},
        {"Mastercook - Stagione 6 (2016) 720p Episodio 13.mkv",
         {kNone, 13, false, {}, kMark},
         "Episodio"},
        {"Fear.the.Walking.Dead.-.Season.2.epi.02.XviD", {2, 2, false, {}, kMark}, "epi."},
        {"Citrus+Episode+3.mp4", {kNone, 3, false, {}, kMark}, "plus signs for spaces"},
        {"FlexGet.14.of.21.Title.Here.720p", {kNone, 14, false, {}, kMark}, "14 of 21"},
        {"Noein_[01_of_24]_[ru_jp].mkv", {kNone, 1, false, {}, kMark}, "[01_of_24]"},
        {"The.Big.Series.Leader.Part.2.DSR.XviD-SYS", {kNone, 2, false, {}, kMark}, "Part 2"},
        {"[5F] RWBY 14 Forever Fall Part 2 pt-BR.mp4", {}, "Part after another number"},
        {"01 - Ep Name", {kNone, 1, false, {}, kLoose}, "the number first"},
        {"003. Show Name - Ep Name.avi", {kNone, 3, false, {}, kLoose}, "003. first"},
        {"86 Eighty Six 01.mkv", {}, "a title that starts with a number is no episode"},
        {"[风车字幕组][名侦探柯南][857集][简体]", {kNone, 857, false, {}, kHan}, "857集"},
        {"呪術廻戦 第2期 01話", {2, 1, false, {}, kHan}, "第2期 and 01話"},
        {"【DHR动研字幕组】[多田君不恋爱][13完][繁体]", {kNone, 13, false, {}, kLoose}, "13完"},
        {"【MMZYSUB】★【Golden Time】[24（END）][GB]", {kNone, 24, false, {}, kLoose}, "24（END）"},
        {"[GM-Team][国漫][Anime Title][2019][234 Fin][AVC]",
         {kNone, 234, false, {}, kLoose},
         "234 Fin"},
        {"Turkish show 60.Bolum (31.01.2023) 720p", {kNone, 60, false, {}, kHan}, "60.Bolum"},
        // Words that are specials only where they stand at the number.
        {"Series Title - 050 - Special Request",
         {kNone, 50, false, {}, kLoose},
         "an episode named Special"},
        {"[DameDesuYo] With Special Naming (Season 2) - 33 [42A12A76].mkv",
         {2, 33, false, {}, kLoose},
         "Special in a title"},
        {"[TV-J] Gundam - episode.02 [+Sub(JP-EN-SP-FR-CH)].mp4",
         {kNone, 2, false, {}, kMark},
         "SP among languages"},
        {"Show - Special 01.srt", {kNone, kNone, true, {}, kNoRule}, "Special at the number"},
        {"Show.Special.srt", {kNone, kNone, true, {}, kNoRule}, "Special alone"},
        {"Show OP01.ass", {kNone, kNone, true, {}, kNoRule}, "an opening"},
        {"[Anime Chap] Title! S01E09 [WEB 1080p] {OP & ED Lyrics}",
         {1, 9, false, {}, kSE},
         "OP and ED describing an episode named by S01E09"},
        {"Show - 01x02 - Title.French.C.updated.Addic7ed.com.mkv",
         {1, 2, false, {}, kSE},
         "ED glued to a digit is a word's end"},
        {"Show NCED.ass", {kNone, kNone, true, {}, kNoRule}, "a creditless ending"},
    };
    // The message joins the name and the reason, for example "01.srt: a bare number alone says
    // nothing".
    for (const auto& c : cases)
        ExpectRead(ReadEpisodeName(c.name), c.expected, std::string(c.name) + ": " + c.why);
}

// Names read as a set. A bare number that reads as nothing alone, like "01.srt", gives its episode
// when it is the one run of digits that differs between names otherwise alike. A single name,
// identical names, differing ends or two varying runs give no episode. A name with its own form,
// like S01E05, keeps what that form reads, even among loose names.
TEST(ReadEpisodeNames, TheVaryingPartOfNamesAlike) {
    const struct {
        // The names read in one call; episodes lines up with them by index.
        std::vector<std::string> names;
        std::vector<int> episodes;  // kNone where no episode is read
        // Printed with the failing name, so each row needs no other label.
        const char* why;
    } cases[] = {
        {{"海上家庭 01 简体.srt", "海上家庭 02 简体.srt", "海上家庭 03 简体.srt"},
         {1, 2, 3},
         "bare numbers between the same words"},
        {{"01.srt", "02.srt", "12.srt"}, {1, 2, 12}, "names that hold only a number"},
        {{"Show 2 01.srt", "Show 2 02.srt"}, {1, 2}, "a number in the title stays title"},
        {{"[86][01].mkv", "[86][02].mkv"}, {1, 2}, "what the loose forms left open"},
        {{"Show 01 a 01.srt", "Show 02 a 03.srt"}, {kNone, kNone}, "two runs vary: no guess"},
        {{"Show 01.srt"}, {kNone}, "one name is no set"},
        {{"A 01.srt", "B 02.srt"}, {kNone, kNone}, "different ends"},
        {{"Show 01.srt", "Show 01.srt"}, {kNone, kNone}, "nothing varies"},
        {{"Show.S01E05.srt", "Show 01.srt", "Show 02.srt"}, {5, 1, 2}, "a form keeps its own"},
        {{"Show 01 1080p.srt", "Show 02 720p.srt"}, {1, 2}, "noise is out before shapes"},
    };
    for (const auto& c : cases) {
        const std::vector<EpisodeName> read = ReadEpisodeNames(c.names);
        // ASSERT ends this test before any indexing if the result has a different length. Each
        // row's episodes must list one value per name.
        ASSERT_EQ(read.size(), c.names.size()) << c.why;
        // Only the episode is checked here; season, special flag and rule are left to the first
        // test.
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i].episode, Optional(c.episodes[i])) << c.why << ": " << c.names[i];
    }
}

}  // namespace
}  // namespace varneth::pack
