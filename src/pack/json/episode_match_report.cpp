/*
 * Renders an EpisodeMatch in two forms from the same fields in the same order. For a person, it
 * writes indented lines grouped under each video. For a script, it writes one JSON object built
 * piece by piece with Quoted. A folder error reduces the text to one line, but in the JSON it only
 * adds an "error" key before the three lists.
 */
#include "pack/json/episode_match_report.h"

#include <cstdio>

#include "pack/json/json_values.h"
#include "pack/naming/printable_name.h"

namespace varneth::pack {
namespace {

using json::Quoted;

// Season 2, episode 5 gives "S02E05", and episode 5 with no season gives "E05"; 32 bytes hold both
// ints with their letters.
std::string EpisodeLabel(const std::optional<int>& season, int episode) {
    char label[32];
    if (season)
        std::snprintf(label, sizeof label, "S%02dE%02d", *season, episode);
    else
        std::snprintf(label, sizeof label, "E%02d", episode);
    return label;
}

}  // namespace

std::string EpisodeMatchText(const EpisodeMatch& match) {
    // An error replaces the whole text, even if pairs or lists were filled.
    if (match.error != FolderError::None)
        return "无法匹配：" + std::string(FolderErrorMessage(match.error)) + "\n";
    std::string out;
    const FolderVideo* shown = nullptr;
    for (const EpisodePair& pair : match.pairs) {
        // A heading is written only when this pair's video path differs from the last one shown.
        // Consecutive pairs of one video therefore share a heading, and the same video appearing
        // again later gets another.
        if (!shown || shown->path != pair.video.path) {
            out += EpisodeLabel(pair.season, pair.episode) + "  " + PrintableName(pair.video.name) +
                   "\n";
            shown = &pair.video;
        }
        out +=
            "    " + PrintableName(pair.entryPath) + " -> " + PrintableName(pair.targetName) + "\n";
    }
    // Each section heading appears only when its list has items, so a match with nothing left over
    // prints only the pairs.
    if (!match.unpaired.empty()) {
        out += "未配对的字幕：\n";
        for (const UnpairedSubtitle& subtitle : match.unpaired)
            out += "    " + PrintableName(subtitle.entryPath) + "：" +
                   std::string(UnpairedMessage(subtitle.reason)) + "\n";
    }
    if (!match.videosWithout.empty()) {
        out += "没有字幕的视频：\n";
        for (const FolderVideo& video : match.videosWithout)
            out += "    " + PrintableName(video.name) + "\n";
    }
    return out;
}

std::string EpisodeMatchJson(const EpisodeMatch& match) {
    std::string out = "{";
    if (match.error != FolderError::None)
        out += "\"error\":" + Quoted(FolderErrorKey(match.error)) + ",";
    out += "\"pairs\":[";
    for (std::size_t i = 0; i < match.pairs.size(); ++i) {
        const EpisodePair& pair = match.pairs[i];
        // Each pair and each unpaired subtitle starts its own line; the line breaks are JSON
        // whitespace and change no value.
        out += (i ? ",\n" : "\n");
        out += "{\"entry\":" + Quoted(pair.entryPath) + ",\"id\":" + Quoted(pair.entry) +
               ",\"video\":" + Quoted(pair.video.name) + ",\"target\":" + Quoted(pair.targetName) +
               ",\"season\":" + (pair.season ? std::to_string(*pair.season) : "null") +
               ",\"episode\":" + std::to_string(pair.episode) + ",\"tag\":" + Quoted(pair.tag) +
               "}";
    }
    out += "],\n\"unpaired\":[";
    for (std::size_t i = 0; i < match.unpaired.size(); ++i) {
        const UnpairedSubtitle& subtitle = match.unpaired[i];
        out += (i ? ",\n" : "\n");
        out += "{\"entry\":" + Quoted(subtitle.entryPath) + ",\"id\":" + Quoted(subtitle.entry) +
               ",\"reason\":" + Quoted(UnpairedKey(subtitle.reason)) + "}";
    }
    out += "],\n\"videosWithout\":[";
    // Video names stay on one line, separated by commas only.
    for (std::size_t i = 0; i < match.videosWithout.size(); ++i)
        out += (i ? "," : "") + Quoted(match.videosWithout[i].name);
    out += "]}\n";
    return out;
}

}  // namespace varneth::pack
