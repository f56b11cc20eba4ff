// A season pack of 96 subtitles (24 episodes in four languages, in the names fansub packs use)
// matched to a folder of 24 videos: the whole match (the folder listed, every name read, the
// pairs named), beside listing the same pack as a zip in the same run, the pairing alone over
// videos already listed, and the names read alone. The match is meant to cost little beside
// listing the pack it comes from.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pack/archive/pack_listing.h"
#include "pack/episodes/episode_matching.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder holding 24 files named like episodes S01E01 to S01E24, removed with
// everything in it when the object is destroyed; copying is deleted so that only one owner removes
// the folder.
class VideoFolder {
  public:
    VideoFolder() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the directory, which is why
        // the string's own writable buffer is passed and the edited string becomes the path.
        std::string name = (fs::temp_directory_path() / "varneth-bench-episodes-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr)
            path_ = name;
        for (int episode = 1; episode <= 24; ++episode) {
            char video[96];
            // %02d pads the episode, so episode 7 gives "Sea.Family.S01E07.1080p.WEB-DL.H.265.mkv"
            // and all 24 names have the same length.
            std::snprintf(video, sizeof video, "Sea.Family.S01E%02d.1080p.WEB-DL.H.265.mkv",
                          episode);
            // The file gets one NUL byte so that it exists on disk.
            std::ofstream(path_ / video).put('\0');
        }
    }
    ~VideoFolder() {
        // The error_code overload keeps the destructor from throwing when the folder cannot be
        // removed.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    VideoFolder(const VideoFolder&) = delete;
    VideoFolder& operator=(const VideoFolder&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Builds the 96 subtitles in episode order, four forms per episode; for example, episode 3 with
// form 1 gives id "9" (2 × 4 + 1), path "繁體/[字幕组][Sea Family][03][1080P][繁體].ass" and tag "cht".
std::vector<varneth::pack::SubtitleToPair> SeasonPack() {
    std::vector<varneth::pack::SubtitleToPair> subtitles;
    // forms[i] goes with tags[i]; the third form uses %d without padding, so episode 3 reads "第3集"
    // while the others read "03".
    const char* forms[] = {"简体/海上家庭.S01E%02d.简体.srt",
                           "繁體/[字幕组][Sea Family][%02d][1080P][繁體].ass",
                           "双语/海上家庭 第%d集 简英.srt", "eng/Sea Family - %02d [1F5578AC].srt"};
    const char* tags[] = {"chs", "cht", "chs.eng", "eng"};
    for (int episode = 1; episode <= 24; ++episode) {
        for (int form = 0; form < 4; ++form) {
            char path[128];
            std::snprintf(path, sizeof path, forms[form], episode);
            // The id is the vector's size before the push, so ids run "0" to "95" with no repeats.
            subtitles.push_back({std::to_string(subtitles.size()), path, tags[form]});
        }
    }
    return subtitles;
}

// The pack as a zip of about 30 KB of subtitle text per entry, as season packs come.
void WriteSeasonZip(const fs::path& zip) {
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                   &archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_open_filename(writer.get(), zip.c_str());
    std::string text;
    for (int cue = 1; text.size() < 30 * 1024; ++cue)
        text += std::to_string(cue) + "\r\n00:12:34,567 --> 00:12:36,789\r\n我们走吧。\r\n\r\n";
    for (const auto& subtitle : SeasonPack()) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        // The UTF-8 setter is used because the paths hold Chinese characters.
        archive_entry_set_pathname_utf8(entry.get(), subtitle.path.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size is set before the header is written, so the zip writer knows how long the
        // entry's data is.
        archive_entry_set_size(entry.get(), la_int64_t(text.size()));
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), text.data(), text.size());
    }
}

// The zip is written once, before the timed loop, so only ListPack is measured; the listing is
// checked for all 96 entries so that a failing listing is not timed as a fast one.
void BM_ListSeasonPack(benchmark::State& state) {
    const VideoFolder folder;
    const fs::path zip = folder.path() / "season.zip";
    WriteSeasonZip(zip);
    for (auto _ : state) {
        const auto listing = varneth::pack::ListPack(zip);
        if (listing.entries.size() != 96) {
            state.SkipWithError("the pack did not list 96 entries");
            break;
        }
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(BM_ListSeasonPack);

// Each iteration runs the whole match, including listing the folder, and stops with an error
// unless all 96 subtitles come back paired, four languages for each of the 24 videos.
void BM_MatchSeasonPackToFolder(benchmark::State& state) {
    const VideoFolder folder;
    const auto subtitles = SeasonPack();
    for (auto _ : state) {
        const auto match = varneth::pack::MatchEpisodes(subtitles, folder.path());
        if (match.pairs.size() != 96) {
            state.SkipWithError("not every subtitle was paired");
            break;
        }
        benchmark::DoNotOptimize(match);
    }
}
BENCHMARK(BM_MatchSeasonPackToFolder);

// The videos are listed once, before the loop, so only PairEpisodes is timed.
void BM_PairListedVideos(benchmark::State& state) {
    const VideoFolder folder;
    const auto subtitles = SeasonPack();
    const auto videos = varneth::pack::ListFolderVideos(folder.path()).videos;
    for (auto _ : state)
        benchmark::DoNotOptimize(varneth::pack::PairEpisodes(subtitles, videos));
}
BENCHMARK(BM_PairListedVideos);

// Only the 96 subtitle paths are passed, so neither a folder nor videos take part in this timing.
void BM_ReadNamesAlone(benchmark::State& state) {
    std::vector<std::string> names;
    for (const auto& subtitle : SeasonPack())
        names.push_back(subtitle.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(varneth::pack::ReadEpisodeNames(names));
}
BENCHMARK(BM_ReadNamesAlone);

}  // namespace

BENCHMARK_MAIN();
