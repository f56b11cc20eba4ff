#pragma once
// Why subtitles stay unpaired, said above the pairing table at once rather than found out row by
// row: when nothing pairs, what the pack's subtitles and the folder's videos are, by title and
// season as their names give them ("字幕包是 Eternal Maze 第 2 季，文件夹里是 Sea Family 第 1 季");
// and whenever a subtitle is left out, how many are, for which reasons. Plain standard types.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/pack/pack_episode_plan.h"

namespace varneth {

// What a set of names shows: the title most of them carry, and the season most of them name.
struct NamesShow {
    std::string title;  // empty when no name gives one
    std::optional<int> season;
    bool operator==(const NamesShow&) const = default;
};

// The title of one release name: what comes before its season, episode or first tag, with the
// group in front, the dots and the extension dropped ("[Grp] Eternal.Maze.S02E01.mkv" gives
// "Eternal Maze").
std::string TitleOfName(std::string_view utf8Name);

// Names as the library reads them for their season; paths give their last part.
NamesShow WhatNamesShow(const std::vector<std::string>& utf8Names);

// What a row left without its episode's video says when nothing at all paired and the folder's
// videos are of another show or another season than the pack's subtitles ("文件夹里是 Sea
// Family 第 1 季，不是这部剧的视频"); empty otherwise, and the row keeps its own reason.
std::string NoVideoReason(const std::vector<EpisodeRow>& rows,
                          const std::vector<std::string>& videoNames);

// The lines above the table, empty when every row is paired. `videoNames` are the folder's.
std::string PairingHint(const std::vector<EpisodeRow>& rows,
                        const std::vector<std::string>& videoNames);

}  // namespace varneth
