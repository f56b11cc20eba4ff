#pragma once
// Pairs the subtitles of a season pack with the videos of one folder by season and episode, so
// that each lands beside its video as "<video stem>.<tag>.<ext>". It never guesses: a subtitle
// whose episode cannot be told for sure, or that two videos could take, is left unpaired with the
// reason, and every video left without a subtitle is listed, so a missing episode shows at once.
// Nothing is written here; the pairs become targets of an extraction.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/episodes/episode_name.h"
#include "pack/episodes/folder_videos.h"
#include "pack/naming/naming_profile.h"

namespace varneth::pack {

struct SubtitleToPair {
    std::string entry;  // the caller's key for the entry, passed back untouched
    std::string path;   // decoded UTF-8 path inside the pack
    std::string tag;    // the language tag: "chs", "cht", "chs.eng", "cht.eng", "eng" or empty
    // The extension the written file takes, when a conversion changes it ("srt"); empty: the
    // entry's own.
    std::string targetExtension = {};
};

struct EpisodePair {
    std::string entry;
    std::string entryPath;
    FolderVideo video;
    std::filesystem::path target;  // beside the video
    std::string targetName;        // its file name as valid UTF-8
    std::optional<int> season;     // empty when neither side names one
    int episode = 0;
    std::string tag;
    bool operator==(const EpisodePair&) const = default;
};

enum class UnpairedReason {
    NoVideo,             // no video has its episode
    Special,             // S00, SP, OVA, 特别篇, a half episode
    NoEpisode,           // nothing in its name reads as an episode
    EpisodeRange,        // one file for several episodes: the user says where it goes
    NoSeason,            // it names no season, and more than one is in play
    VideoWithoutSeason,  // the videos name no season, and the pack holds several
    TwoVideos,           // two videos claim its episode within one season
    NameTooLong,         // its name beside the video is longer than the system allows
};

struct UnpairedSubtitle {
    std::string entry;
    std::string entryPath;
    UnpairedReason reason = UnpairedReason::NoVideo;
    EpisodeName read;  // what its name gave
    bool operator==(const UnpairedSubtitle&) const = default;
};

struct EpisodeMatch {
    std::vector<EpisodePair> pairs;  // by video, then in the subtitles' order
    std::vector<UnpairedSubtitle> unpaired;
    std::vector<FolderVideo> videosWithout;
    FolderError error = FolderError::None;  // when set, nothing else is filled
};

// Lists the folder's videos and pairs the subtitles with them.
// Targets carry the tags `profile` writes (naming_profile.h).
EpisodeMatch MatchEpisodes(const std::vector<SubtitleToPair>& subtitles,
                           const std::filesystem::path& folder,
                           NamingProfile profile = NamingProfile::Chs);

// The pairing alone, over videos already listed.
EpisodeMatch PairEpisodes(const std::vector<SubtitleToPair>& subtitles,
                          const std::vector<FolderVideo>& videos,
                          NamingProfile profile = NamingProfile::Chs);

// Which video each subtitle goes to, before any naming; by the subtitles' order. What it decides
// depends on the names alone, so a caller that names again for other tags keeps it.
struct EpisodeDecision {
    std::optional<std::size_t> video;                 // into the videos; empty when unpaired
    UnpairedReason reason = UnpairedReason::NoVideo;  // when unpaired
    EpisodeName read;
    std::optional<int> season;  // of the pair: the subtitle's, else its video's
};
struct EpisodeDecisions {
    std::vector<std::string> namingPaths;  // each subtitle's path made safe, folders kept
    std::vector<EpisodeDecision> decisions;
};
EpisodeDecisions DecideEpisodes(const std::vector<SubtitleToPair>& subtitles,
                                const std::vector<FolderVideo>& videos);

// The name a subtitle is given beside a video is read from: its safe path, with the extension it
// is written with.
std::string NamingPathOf(const std::string& safePath, const std::string& targetExtension);

// The tags this program names files with, from their text; Unknown for any other text.
LanguageTag TagFromText(std::string_view text);

// The match from decisions already made: the pairs named beside their videos.
EpisodeMatch MatchFromDecisions(const std::vector<SubtitleToPair>& subtitles,
                                const std::vector<FolderVideo>& videos,
                                const EpisodeDecisions& decided, NamingProfile profile);

// For the user, in Chinese; and a short ASCII key for JSON.
std::string_view UnpairedMessage(UnpairedReason reason);
std::string_view UnpairedKey(UnpairedReason reason);

}  // namespace varneth::pack
