// The release names of five public name parsers' test suites, each paired as a user has it: a pack
// of "<name>.srt" beside a folder of one season's videos. The videos carry the release's own title,
// as the user's videos of one release do, and the episodes around the expected one, so that a
// number misread lands on a real video and shows as a wrong pair. Every name pairs right or is
// refused with its reason; none pairs wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "pack/episodes/episode_matching.h"
#include "pack/episodes/episode_scan.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

struct ReleaseName {
    std::string name;
    std::optional<int> season;
    int episode = 0;
    std::string source;
};

std::vector<ReleaseName> LoadNames() {
    std::ifstream in(VARNETH_RELEASE_NAMES, std::ios::binary);
    if (!in)
        return {};
    const nlohmann::json all = nlohmann::json::parse(in, nullptr, false);
    std::vector<ReleaseName> names;
    for (const nlohmann::json& item : all) {
        ReleaseName name;
        name.name = item.at("name").get<std::string>();
        if (!item.at("season").is_null())
            name.season = item.at("season").get<int>();
        name.episode = item.at("episode").get<int>();
        name.source = item.at("source").get<std::string>();
        names.push_back(std::move(name));
    }
    return names;
}

std::string TwoDigits(int n) {
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// The title as the user's videos spell it: the words before the episode's number, without the
// group's brackets in front. "Show" when the name gives none.
std::string TitleOf(const std::string& name, int episode) {
    std::string last =
        name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    while (!last.empty() && (last.front() == '[' || last.front() == '(')) {
        const std::size_t close = last.find(last.front() == '[' ? ']' : ')');
        if (close == std::string::npos)
            break;
        last.erase(0, close + 1);
        while (!last.empty() && (last.front() == ' ' || last.front() == '_' || last.front() == '.'))
            last.erase(0, 1);
    }
    // Up to the episode's number, or to an "S01"- or "E01"-like mark, whichever comes first.
    std::string title;
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (i > 0 && episode_scan::IsAlnum(last[i - 1]))
            continue;
        const char c = text::AsciiLower(last[i]);
        if ((c == 's' || c == 'e') && i + 1 < last.size() && episode_scan::IsDigit(last[i + 1])) {
            title = last.substr(0, i);
            break;
        }
        if (const auto number = episode_scan::DigitsAt(last, i, 6);
            number && number->value == episode) {
            title = last.substr(0, i);
            break;
        }
    }
    for (char& c : title)
        if (c == '_' || c == '.')
            c = ' ';
    while (!title.empty() && (title.back() == ' ' || title.back() == '-' || title.back() == '('))
        title.pop_back();
    if (title.empty() || title.find_first_of("[]{}") != std::string::npos)
        return "Show";
    return title;
}

std::vector<FolderVideo> SeasonFolder(const ReleaseName& name) {
    const std::string title = TitleOf(name.name, name.episode);
    std::vector<FolderVideo> videos;
    for (int e = std::max(1, name.episode - 1); e <= name.episode + 1; ++e) {
        const std::string video =
            name.season ? title + ".S" + TwoDigits(*name.season) + "E" + TwoDigits(e) + ".mkv"
                        : title + " - " + TwoDigits(e) + ".mkv";
        videos.push_back({"/videos/" + video, video});
    }
    return videos;
}

TEST(ReleaseNames, NineInTenPairRightAndNoneWrong) {
    const std::vector<ReleaseName> names = LoadNames();
    if (names.empty())
        GTEST_SKIP() << "no release names at " << VARNETH_RELEASE_NAMES;
    struct Tally {
        int right = 0;
        int refused = 0;
        int wrong = 0;
    };
    std::map<std::string, Tally> bySource;
    std::map<std::string, std::vector<std::string>> refusedByReason;
    Tally all;
    for (const ReleaseName& name : names) {
        const std::vector<FolderVideo> videos = SeasonFolder(name);
        const EpisodeMatch match = PairEpisodes({{"1", name.name + ".srt", "chs"}}, videos);
        Tally& tally = bySource[name.source];
        if (match.pairs.size() == 1 && match.pairs[0].episode == name.episode &&
            (!name.season || match.pairs[0].season == name.season)) {
            ++tally.right;
            ++all.right;
        } else if (match.pairs.empty()) {
            ++tally.refused;
            ++all.refused;
            ASSERT_EQ(match.unpaired.size(), 1u) << name.name;
            refusedByReason[std::string(UnpairedKey(match.unpaired[0].reason))].push_back(
                name.name);
        } else {
            ++tally.wrong;
            ++all.wrong;
            ADD_FAILURE() << "paired wrong: " << name.name << " -> " << match.pairs[0].video.name;
        }
    }
    for (const auto& [source, tally] : bySource)
        std::printf("%-8s %4d right, %3d refused, %d wrong of %d\n", source.c_str(), tally.right,
                    tally.refused, tally.wrong, tally.right + tally.refused + tally.wrong);
    const bool list = std::getenv("VARNETH_LIST_REFUSED") != nullptr;
    for (const auto& [reason, refused] : refusedByReason) {
        std::printf("refused, %s: %zu\n", reason.c_str(), refused.size());
        for (const std::string& name : refused)
            if (list)
                std::printf("    %s\n", name.c_str());
    }
    EXPECT_EQ(all.wrong, 0);
    EXPECT_GE(all.right * 10, static_cast<int>(names.size()) * 9)
        << all.right << " of " << names.size() << " right";
}

}  // namespace
}  // namespace varneth::pack
