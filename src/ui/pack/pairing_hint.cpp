/*
 * Reads a show's title and season out of release names and turns the rows of an episode pairing
 * into the hint above the table. A name is cut down to its title token by token, and a set of
 * names shows the title and season most of them carry. When nothing paired and both sides' names
 * are read, the folder's other show or season replaces the generic missing-video reason. Unpaired
 * rows are then counted per reason, and a line naming both sides comes first when no subtitle
 * paired.
 */
#include "ui/pack/pairing_hint.h"

#include <map>

#include "pack/base/name_parts.h"
#include "pack/episodes/episode_name.h"
#include "text/ascii.h"

namespace varneth {

namespace {

constexpr std::string_view kDi = "第";  // 第N季, 第N集: the title ends before it

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A token that begins what follows the title: a season or an episode (S02, S02E01, E01, EP01,
// 1x01, 01), a year or a resolution, a bracket, a dash.
bool EndsTitle(std::string_view token) {
    // "S02E01" ends the title ('s' then a digit), while "Sea" and "Episode" do not ("Episode"
    // starts with "ep" but its third letter is no digit), so they stay in the title.
    if (token.empty())
        return false;
    const char first = token.front();
    if (IsDigit(first) || first == '[' || first == '(' || first == '-' || first == '#')
        return true;
    // The full-width brackets and 第 are several UTF-8 bytes each, so they are matched as prefixes
    // rather than by the first char.
    if (token.starts_with("【") || token.starts_with("（") || token.starts_with(kDi))
        return true;
    const char lower = text::AsciiLower(first);
    if ((lower == 's' || lower == 'e') && token.size() > 1 && IsDigit(token[1]))
        return true;
    return text::StartsWithAsciiNoCase(token, "ep") && token.size() > 2 && IsDigit(token[2]);
}

// Only ASCII spaces are trimmed; tabs and full-width spaces stay.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// "[Group] ", "【字幕组】" in front of a name.
std::string_view WithoutGroups(std::string_view name) {
    // Loops so stacked groups go too: "[A] 【B】 Title" gives "Title"; a bracket never closed is
    // left in place.
    for (;;) {
        name = Trimmed(name);
        std::string_view close;
        if (name.starts_with("["))
            close = "]";
        else if (name.starts_with("【"))
            close = "】";
        else
            return name;
        const std::size_t end = name.find(close);
        if (end == std::string_view::npos)
            return name;
        name.remove_prefix(end + close.size());
    }
}

std::string_view WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // At most five characters after the dot count as an extension: ".mkv" is dropped, but in
    // "Eternal.Maze.S02E01" the part ".S02E01" is seven with its dot and stays.
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 6)
        return name;
    for (std::size_t i = dot + 1; i < name.size(); ++i) {
        const char c = text::AsciiLower(name[i]);
        if (!IsDigit(c) && (c < 'a' || c > 'z'))
            return name;
    }
    return name.substr(0, dot);
}

std::string Describe(const NamesShow& show) {
    std::string text = show.title.empty() ? std::string("读不出剧名的文件") : show.title;
    if (show.season)
        text += " 第 " + std::to_string(*show.season) + " 季";
    return text;
}

template <typename Key>
Key MostCommon(const std::vector<Key>& keys) {
    // An empty list gives Key{}; both callers only call with something in it. For seasons {2, 1,
    // 1, 2}, 1 is the first to reach two, so 1 wins.
    std::map<Key, int> counts;
    Key best{};
    int bestCount = 0;
    for (const Key& key : keys) {
        const int count = ++counts[key];
        if (count > bestCount) {  // a tie goes to the key that got there first
            best = key;
            bestCount = count;
        }
    }
    return best;
}

}  // namespace

std::string TitleOfName(std::string_view utf8Name) {
    // The extension goes before dots become spaces, otherwise "mkv" would be a token.
    // "Sea_Family_Episode_3.mkv" gives "Sea Family Episode", stopping at the digit token "3".
    std::string spaced(WithoutGroups(WithoutExtension(pack::LastPart(utf8Name))));
    for (char& c : spaced) {
        if (c == '.' || c == '_')
            c = ' ';
    }
    std::string title;
    std::string_view rest = spaced;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        std::string_view token = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        // Runs of spaces leave empty tokens, which are skipped.
        if (token.empty())
            continue;
        if (EndsTitle(token))
            break;
        // "海上家庭第1集": the title ends inside the token.
        const std::size_t di = token.find(kDi);
        if (di != std::string_view::npos)
            token = token.substr(0, di);
        if (!title.empty())
            title += ' ';
        title += token;
        if (di != std::string_view::npos)
            break;
    }
    return title;
}

NamesShow WhatNamesShow(const std::vector<std::string>& utf8Names) {
    std::vector<std::string> names;
    std::vector<std::string> titles;  // compared in any case, shown as first written
    std::map<std::string, std::string> shown;
    for (const std::string& path : utf8Names) {
        // ReadEpisodeNames gets every name's last part, including names that gave no title, so
        // they still count for the season.
        names.emplace_back(pack::LastPart(path));
        const std::string title = TitleOfName(path);
        if (title.empty())
            continue;
        titles.push_back(text::AsciiLower(title));
        // try_emplace keeps the first spelling of each lowered title for display.
        shown.try_emplace(titles.back(), title);
    }
    std::vector<int> seasons;
    for (const pack::EpisodeName& read : pack::ReadEpisodeNames(names)) {
        if (read.season)
            seasons.push_back(*read.season);
    }
    NamesShow show;
    if (!titles.empty())
        show.title = shown[MostCommon(titles)];
    if (!seasons.empty())
        show.season = MostCommon(seasons);
    return show;
}

std::string NoVideoReason(const std::vector<EpisodeRow>& rows,
                          const std::vector<std::string>& videoNames) {
    // With no videos there is nothing to compare the pack with.
    if (videoNames.empty())
        return {};
    std::vector<std::string> subtitles;
    for (const EpisodeRow& row : rows) {
        if (row.video != kNoVideo || row.changed)
            return {};  // something paired, or the user chose: the folder is this show's
        subtitles.push_back(row.entry);
    }
    const NamesShow pack = WhatNamesShow(subtitles);
    const NamesShow folder = WhatNamesShow(videoNames);
    // Only a difference the names make sure of: both titles read, or both seasons.
    const bool otherTitle = !pack.title.empty() && !folder.title.empty() &&
                            text::AsciiLower(pack.title) != text::AsciiLower(folder.title);
    // Both seasons must be read for a difference to count.
    const bool otherSeason = pack.season && folder.season && *pack.season != *folder.season;
    // A different title is said before a different season.
    if (otherTitle)
        return "文件夹里是 " + Describe(folder) + "，不是这部剧的视频";
    if (otherSeason)
        return "文件夹里是第 " + std::to_string(*folder.season) + " 季的视频，不是这一季的";
    return {};
}

std::string PairingHint(const std::vector<EpisodeRow>& rows,
                        const std::vector<std::string>& videoNames) {
    std::vector<std::string> subtitles;
    std::map<std::string, int> reasons;  // each reason once, with its count
    int unpaired = 0;
    bool anyPaired = false;
    bool userChanged = false;
    for (const EpisodeRow& row : rows) {
        subtitles.push_back(row.entry);
        userChanged = userChanged || row.changed;
        if (row.video != kNoVideo) {
            anyPaired = true;
            continue;
        }
        ++unpaired;
        // A row keeps the library's message only while the user has not changed it; a changed row,
        // or one with no reason, counts as "已取消配对".
        ++reasons[row.reason && !row.changed ? std::string(pack::UnpairedMessage(*row.reason))
                                             : std::string("已取消配对")];
    }
    if (unpaired == 0)
        return {};
    // A folder of another show: no episode's video is "missing" there.
    if (const std::string other = NoVideoReason(rows, videoNames); !other.empty()) {
        const auto noVideo =
            reasons.find(std::string(pack::UnpairedMessage(pack::UnpairedReason::NoVideo)));
        // The rows counted as having no video move under the other-show reason, so the total stays
        // the same as unpaired.
        if (noVideo != reasons.end()) {
            reasons[other] += noVideo->second;
            reasons.erase(noVideo);
        }
    }
    std::string hint;
    // The line naming both sides shows only when nothing paired, the user changed nothing and the
    // folder has videos.
    if (!anyPaired && !userChanged && !videoNames.empty()) {
        hint = "没有字幕能与视频配对：字幕包是 " + Describe(WhatNamesShow(subtitles)) +
               "，文件夹里是 " + Describe(WhatNamesShow(videoNames)) + "。\n";
    }
    hint += "没有配对的字幕 " + std::to_string(unpaired) + " 个：";
    bool first = true;
    // The reasons come out in the map's byte order of their text, not by count: three unpaired
    // with two of one reason and one cancelled read "没有配对的字幕 3 个：…（2 个）；…（1 个）" in that order.
    for (const auto& [message, count] : reasons) {
        hint += (first ? "" : "；") + message + "（" + std::to_string(count) + " 个）";
        first = false;
    }
    return hint;
}

}  // namespace varneth
