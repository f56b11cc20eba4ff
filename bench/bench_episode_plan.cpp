// The window's work on one change of options while the episode table shows a large season pack:
// a pack of 10,000 entries (2,000 episodes in four languages and 2,000 other files) paired with a
// folder of 2,000 videos. Planned again with the pairing kept, as the window plans it, beside
// listing the same pack as a zip in the same run, and beside the first plan that reads every name.
// One frame is about 16.7 ms; the option change is meant to stay well under it.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pack/archive/pack_listing.h"
#include "pack/plan/episode_plan.h"

namespace {

namespace fs = std::filesystem;
using namespace varneth::pack;

constexpr int kEpisodes = 2000;

class Scratch {
  public:
    Scratch() {
        std::string name = (fs::temp_directory_path() / "varneth-bench-plan-XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr)
            path_ = name;
    }
    ~Scratch() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::vector<std::string> EntryNames() {
    std::vector<std::string> names;
    const char* forms[] = {"简体/海上家庭.S01E%04d.简体.srt", "繁體/Sea Family - %04d [繁體].ass",
                           "双语/海上家庭 第%d集 简英.srt", "eng/Sea.Family.S01E%04d.eng.srt",
                           "notes/episode %04d.txt"};
    for (int episode = 1; episode <= kEpisodes; ++episode) {
        for (const char* form : forms) {
            char name[128];
            std::snprintf(name, sizeof name, form, episode);
            names.emplace_back(name);
        }
    }
    return names;
}

void WriteZip(const fs::path& zip) {
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                   &archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_open_filename(writer.get(), zip.c_str());
    const std::string text = "1\r\n00:00:01,000 --> 00:00:02,000\r\n我们走吧。\r\n\r\n";
    for (const std::string& name : EntryNames()) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), la_int64_t(text.size()));
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), text.data(), text.size());
    }
}

struct Season {
    Scratch scratch;
    fs::path zip;
    PackListing index;
    std::vector<LanguageTag> tags;
    std::vector<FolderVideo> videos;
    std::vector<EntryId> checked;

    Season() : zip(scratch.path() / "season.zip") {
        WriteZip(zip);
        index = ListPack(zip);
        for (const PackEntry& entry : index.entries) {
            tags.push_back(LanguageTag::Chs);
            if (entry.subtitle)
                checked.push_back(entry.id);
        }
        for (int episode = 1; episode <= kEpisodes; ++episode) {
            char name[64];
            std::snprintf(name, sizeof name, "Sea.Family.S01E%04d.1080p.mkv", episode);
            videos.push_back({scratch.path() / name, name});
        }
    }
};

Season& TheSeason() {
    static Season season;
    return season;
}

ExtractOptions WindowOptions(const Season& season, bool utf8) {
    ExtractOptions options;
    options.targetFolder = season.scratch.path();
    options.ids = season.checked;
    options.recode.encoding = utf8 ? TargetEncoding::Utf8 : TargetEncoding::Keep;
    return options;
}

void BM_ListLargePack(benchmark::State& state) {
    const Season& season = TheSeason();
    for (auto _ : state) {
        const PackListing listing = ListPack(season.zip);
        if (listing.entries.size() != season.index.entries.size()) {
            state.SkipWithError("the pack did not list whole");
            break;
        }
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(BM_ListLargePack)->Unit(benchmark::kMillisecond);

// The first plan after the folder is read: every name read and paired.
void BM_FirstEpisodePlan(benchmark::State& state) {
    const Season& season = TheSeason();
    for (auto _ : state) {
        ExtractionPlan flat =
            MakePlan(season.zip, season.index, WindowOptions(season, false), season.tags);
        benchmark::DoNotOptimize(PairPlannedEntries(std::move(flat), season.index, season.videos,
                                                    NamingProfile::Chs, {}));
    }
}
BENCHMARK(BM_FirstEpisodePlan)->Unit(benchmark::kMillisecond);

// A change of options (here the target encoding, back and forth) with the pairing kept and one
// pairing changed by the user.
void BM_OptionChange(benchmark::State& state) {
    const Season& season = TheSeason();
    std::shared_ptr<const EpisodeReading> reading;
    const PairingChanges changes{{ToString(season.checked.front()), 5}};
    bool utf8 = false;
    for (auto _ : state) {
        utf8 = !utf8;
        ExtractionPlan flat =
            MakePlan(season.zip, season.index, WindowOptions(season, utf8), season.tags);
        const EpisodePlan plan = PairPlannedEntries(std::move(flat), season.index, season.videos,
                                                    NamingProfile::Chs, changes, &reading);
        if (plan.rows.size() != season.checked.size()) {
            state.SkipWithError("a row is missing");
            break;
        }
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_OptionChange)->Unit(benchmark::kMillisecond);

// The flat plan alone, which the pairing starts from.
void BM_FlatPlanAlone(benchmark::State& state) {
    const Season& season = TheSeason();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MakePlan(season.zip, season.index, WindowOptions(season, true), season.tags));
}
BENCHMARK(BM_FlatPlanAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
