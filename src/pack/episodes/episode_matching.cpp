/*
 * Pairs subtitle files with the videos of one folder by episode and season. ReadSubtitles reads
 * the subtitles' safe file names and lets their folders fill in season, episode and special.
 * DecideEpisodes tries a number after the videos' title for names still unread, then picks exactly
 * one video for each subtitle or gives a reason. MatchFromDecisions turns each decision into a
 * target name through one VideoNamer per video and orders the pairs by video. MatchEpisodes lists
 * the folder first and returns only its error when listing fails.
 */
#include "pack/episodes/episode_matching.h"

#include <algorithm>
#include <map>
#include <set>

#include "pack/base/name_parts.h"
#include "pack/encoding/utf8_validity.h"
#include "pack/episodes/episode_noise.h"
#include "pack/episodes/episode_title.h"
#include "pack/naming/safe_path.h"
#include "pack/naming/video_naming.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

// The name as DisplayName shows the file it names: valid UTF-8 as it is, anything else repaired.
std::string ShownName(std::string name) {
    bool exact = true;
    return IsValidUtf8(name) ? std::move(name) : RepairUtf8(name, exact);
}

// Only a single numbered episode that is not a special can be paired or count toward a season.
bool Regular(const EpisodeName& name) {
    return name.episode && !name.special && !name.range;
}

// The number of distinct seasons (none, one, more) is what DecideEpisodes tests.
std::set<int> SeasonsOf(const std::vector<EpisodeName>& names) {
    std::set<int> seasons;
    for (const EpisodeName& name : names)
        if (Regular(name) && name.season)
            seasons.insert(*name.season);
    return seasons;
}

struct Subtitles {
    std::vector<std::string> namingPaths;  // made safe, folders kept: sub/idx pairs stay apart
    std::vector<EpisodeName> read;
};

// An entry that climbs out ("../x.srt") is read and named by its safe parts only. The file names
// are read together; a folder fills in the season ("Show.S02/01.srt") and marks specials.
Subtitles ReadSubtitles(const std::vector<SubtitleToPair>& subtitles) {
    Subtitles out;
    std::vector<std::string> fileNames;
    fileNames.reserve(subtitles.size());
    out.namingPaths.reserve(subtitles.size());
    for (const SubtitleToPair& subtitle : subtitles) {
        std::string safe = SafeRelativeUtf8(subtitle.path);
        const std::size_t slash = safe.rfind('/');
        // Only the file name is read here; the folders are read in the loop below.
        fileNames.push_back(slash == std::string::npos ? safe : safe.substr(slash + 1));
        out.namingPaths.push_back(std::move(safe));
    }
    // out.read stays index-aligned with subtitles and namingPaths.
    out.read = ReadEpisodeNames(fileNames);
    // A pack holds few folders and many files in each: each folder is read once.
    std::map<std::string_view, EpisodeName> folders;
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        EpisodeName& read = out.read[i];
        const std::string_view path = out.namingPaths[i];
        // Walks the folders from the innermost outward: "a/b/c.srt" reads "b", then "a". end > 0
        // stops a leading slash from making end - 1 wrap.
        for (std::size_t end = path.rfind('/'); end != std::string_view::npos && end > 0;) {
            const std::size_t start = path.rfind('/', end - 1);
            const std::string_view folder =
                path.substr(start == std::string_view::npos ? 0 : start + 1,
                            end - (start == std::string_view::npos ? 0 : start + 1));
            auto found = folders.find(folder);
            if (found == folders.end())
                found = folders.emplace(folder, ReadEpisodeName(folder)).first;
            // The innermost folder is read first, so the nearest folder that names a season gives
            // it.
            if (!read.season)
                read.season = found->second.season;
            // A file named by a hash in a folder named for the episode ("Show.S02E05.1080p/
            // 160725_02.mkv"): the nearest folder that names one gives it.
            if (!read.episode && !read.range && read.rule == EpisodeRule::None &&
                found->second.episode && !found->second.special) {
                read.episode = found->second.episode;
                read.season = found->second.season ? found->second.season : read.season;
                read.rule = found->second.rule;
            }
            // Special sticks once any folder marks it, and a season of 0 also counts as special.
            read.special = read.special || found->second.special || read.season == 0;
            end = start;
        }
    }
    return out;
}

}  // namespace

// Any other text gives a name without a tag rather than letting outside text into a file name.
LanguageTag TagFromText(std::string_view text) {
    // Only exact text of these five tags matches; Unknown covers everything else.
    for (const LanguageTag tag : {LanguageTag::Chs, LanguageTag::Cht, LanguageTag::ChsEng,
                                  LanguageTag::ChtEng, LanguageTag::Eng})
        if (TagText(tag) == text)
            return tag;
    return LanguageTag::Unknown;
}

// Swaps the extension of the last part only: ("sub/ep01.idx", "srt") gives "sub/ep01.srt".
// "v1.0/ep01" and an empty target are returned unchanged.
std::string NamingPathOf(const std::string& safePath, const std::string& targetExtension) {
    const std::size_t dot = safePath.rfind('.');
    const std::size_t slash = safePath.rfind('/');
    if (targetExtension.empty() || dot == std::string::npos ||
        (slash != std::string::npos && dot < slash))
        return safePath;
    return safePath.substr(0, dot + 1) + targetExtension;
}

EpisodeDecisions DecideEpisodes(const std::vector<SubtitleToPair>& subtitles,
                                const std::vector<FolderVideo>& videos) {
    Subtitles subs = ReadSubtitles(subtitles);
    std::vector<std::string> videoNames;
    videoNames.reserve(videos.size());
    for (const FolderVideo& video : videos)
        videoNames.push_back(video.name);
    const std::vector<EpisodeName> videoRead = ReadEpisodeNames(videoNames);

    // A lone number after the title counts where the title is the videos'. The titles are read
    // only for a pack that has a name left unread.
    const auto unread = [](const EpisodeName& read) {
        return !read.episode && !read.range && !read.special && read.rule == EpisodeRule::None;
    };
    std::set<std::string> titles;
    if (std::any_of(subs.read.begin(), subs.read.end(), unread)) {
        // Titles come only from regular videos, so a special's title cannot pull in a subtitle.
        for (std::size_t v = 0; v < videos.size(); ++v)
            if (Regular(videoRead[v]))
                if (std::string title = TitleOfVideo(CleanEpisodeName(videos[v].name));
                    !title.empty())
                    titles.insert(std::move(title));
    }
    // The loop stops at once when no title was found.
    for (std::size_t i = 0; i < subs.read.size() && !titles.empty(); ++i) {
        EpisodeName& read = subs.read[i];
        if (!unread(read))
            continue;
        if (const auto episode =
                EpisodeAfterTitle(CleanEpisodeName(LastPart(subs.namingPaths[i])), titles)) {
            read.episode = episode;
            read.rule = EpisodeRule::AfterTitle;
        }
    }

    const std::set<int> folderSeasons = SeasonsOf(videoRead);
    const std::set<int> packSeasons = SeasonsOf(subs.read);
    // A folder season is assumed only when the videos name exactly one.
    const std::optional<int> folderSeason =
        folderSeasons.size() == 1 ? std::optional<int>(*folderSeasons.begin()) : std::nullopt;

    // A video without a season takes the folder's when the folder holds exactly one.
    std::multimap<int, std::size_t> videosByEpisode;
    std::vector<std::optional<int>> videoSeason(videos.size());
    for (std::size_t v = 0; v < videos.size(); ++v) {
        if (!Regular(videoRead[v]))
            continue;
        videosByEpisode.emplace(*videoRead[v].episode, v);
        videoSeason[v] = videoRead[v].season ? videoRead[v].season : folderSeason;
    }

    EpisodeDecisions out;
    out.decisions.reserve(subtitles.size());
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        EpisodeDecision& decision = out.decisions.emplace_back();
        const EpisodeName& read = decision.read = subs.read[i];
        const auto unpaired = [&](UnpairedReason reason) { decision.reason = reason; };
        // Special wins over a range, and a range wins over a missing episode.
        if (read.special || read.range || !read.episode) {
            unpaired(read.special ? UnpairedReason::Special
                     : read.range ? UnpairedReason::EpisodeRange
                                  : UnpairedReason::NoEpisode);
            continue;
        }
        std::optional<int> season = read.season ? read.season : folderSeason;
        // A subtitle without a season goes on only when at most one season is in play. Then the
        // folder names none, so season stays empty.
        if (!season && (folderSeasons.size() > 1 || packSeasons.size() > 1)) {
            unpaired(UnpairedReason::NoSeason);
            continue;
        }
        std::vector<std::size_t> exact;
        std::vector<std::size_t> seasonless;
        const auto [first, last] = videosByEpisode.equal_range(*read.episode);
        for (auto it = first; it != last; ++it)
            (videoSeason[it->second] == season ? exact : seasonless).push_back(it->second);
        // A video that names no season is taken for the subtitle's only while nothing else
        // names one: one season in the pack, none in the folder.
        std::erase_if(seasonless, [&](std::size_t v) { return videoSeason[v].has_value(); });
        // Example: subtitle S02E05 and video "Show 05.mkv" with no season. The pair is made if the
        // pack's only season is 2 and the folder names none. It is refused if the pack also holds
        // season 1.
        if (exact.empty() && !seasonless.empty() &&
            (!folderSeasons.empty() || packSeasons.size() > 1)) {
            unpaired(UnpairedReason::VideoWithoutSeason);
            continue;
        }
        const std::vector<std::size_t>& claims = exact.empty() ? seasonless : exact;
        if (claims.size() != 1) {
            unpaired(claims.empty() ? UnpairedReason::NoVideo : UnpairedReason::TwoVideos);
            continue;
        }
        decision.video = claims.front();
        // A subtitle without a season takes its video's season, if the video has one.
        decision.season = season ? season : videoSeason[claims.front()];
    }
    out.namingPaths = std::move(subs.namingPaths);
    return out;
}

EpisodeMatch MatchFromDecisions(const std::vector<SubtitleToPair>& subtitles,
                                const std::vector<FolderVideo>& videos,
                                const EpisodeDecisions& decided, NamingProfile profile) {
    EpisodeMatch match;
    std::vector<std::optional<VideoNamer>> namers(videos.size());  // made on a video's first pair
    std::vector<std::vector<EpisodePair>> pairsPerVideo(videos.size());
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        // decided.decisions must come from DecideEpisodes on these same subtitles, index by index.
        const EpisodeDecision& decision = decided.decisions[i];
        if (!decision.video) {
            match.unpaired.push_back(
                {subtitles[i].entry, subtitles[i].path, decision.reason, decision.read});
            continue;
        }
        const std::size_t v = *decision.video;
        // A namer is made only for a video that gets a pair.
        if (!namers[v])
            namers[v].emplace(videos[v].path, profile);
        VideoNamer& namer = *namers[v];
        // The name is made once and becomes both the path and its shown form.
        std::string name =
            namer.TargetNameFor(NamingPathOf(decided.namingPaths[i], subtitles[i].targetExtension),
                                TagFromText(subtitles[i].tag));
        // file is built before name is moved into ShownName below, so this order matters.
        const std::filesystem::path file = PathFromUtf8(name);
        // A decided pair can still fail here; its video then ends in videosWithout unless another
        // subtitle pairs with it.
        if (!NameFitsTheSystem(file)) {
            match.unpaired.push_back({subtitles[i].entry, subtitles[i].path,
                                      UnpairedReason::NameTooLong, decision.read});
            continue;
        }
        pairsPerVideo[v].push_back({subtitles[i].entry, subtitles[i].path, videos[v],
                                    namer.folder() / file, ShownName(std::move(name)),
                                    decision.season, *decision.read.episode, subtitles[i].tag});
    }

    // By video, each in the subtitles' order.
    std::size_t pairCount = 0;
    // Counted first so that match.pairs is reserved once.
    for (const std::vector<EpisodePair>& pairs : pairsPerVideo)
        pairCount += pairs.size();
    match.pairs.reserve(pairCount);
    for (std::size_t v = 0; v < videos.size(); ++v) {
        if (pairsPerVideo[v].empty())
            match.videosWithout.push_back(videos[v]);
        for (EpisodePair& pair : pairsPerVideo[v])
            match.pairs.push_back(std::move(pair));
    }
    return match;
}

EpisodeMatch PairEpisodes(const std::vector<SubtitleToPair>& subtitles,
                          const std::vector<FolderVideo>& videos, NamingProfile profile) {
    return MatchFromDecisions(subtitles, videos, DecideEpisodes(subtitles, videos), profile);
}

EpisodeMatch MatchEpisodes(const std::vector<SubtitleToPair>& subtitles,
                           const std::filesystem::path& folder, NamingProfile profile) {
    FolderVideos listed = ListFolderVideos(folder);
    // On a listing error the match holds nothing but the error.
    if (listed.error != FolderError::None) {
        EpisodeMatch failed;
        failed.error = listed.error;
        return failed;
    }
    return PairEpisodes(subtitles, listed.videos, profile);
}

// The user-facing Chinese message for each reason; a value outside the enum gives an empty view.
std::string_view UnpairedMessage(UnpairedReason reason) {
    switch (reason) {
        case UnpairedReason::NoVideo:
            return "文件夹里没有这一集的视频";
        case UnpairedReason::Special:
            return "特别篇，不与正片配对";
        case UnpairedReason::NoEpisode:
            return "名字里读不出集数";
        case UnpairedReason::EpisodeRange:
            return "一个文件含多集，请手动指定";
        case UnpairedReason::NoSeason:
            return "名字里没有季，而不止一季可选";
        case UnpairedReason::VideoWithoutSeason:
            return "视频名里没有季，无法确定是哪一季";
        case UnpairedReason::TwoVideos:
            return "同一季里有两个视频是这一集";
        case UnpairedReason::NameTooLong:
            return "视频名太长：字幕名必须以视频名开头，加上语言标记后超出系统允许的文件名长度";
    }
    return "";
}

// An ASCII key for each reason, paired one to one with the messages above.
std::string_view UnpairedKey(UnpairedReason reason) {
    switch (reason) {
        case UnpairedReason::NoVideo:
            return "noVideo";
        case UnpairedReason::Special:
            return "special";
        case UnpairedReason::NoEpisode:
            return "noEpisode";
        case UnpairedReason::EpisodeRange:
            return "episodeRange";
        case UnpairedReason::NoSeason:
            return "noSeason";
        case UnpairedReason::VideoWithoutSeason:
            return "videoWithoutSeason";
        case UnpairedReason::TwoVideos:
            return "twoVideos";
        case UnpairedReason::NameTooLong:
            return "nameTooLong";
    }
    return "";
}

}  // namespace varneth::pack
