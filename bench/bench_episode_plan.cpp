// The window's work on one change of options while the episode table shows a large season pack:
// a pack of 10,000 entries (2,000 episodes in four languages and 2,000 other files) paired with a
// folder of 2,000 videos. The library's part (planned again with the pairing kept) and the whole
// window's (a format chosen, a subtitle unchecked, a step of the time shift, with the table shown
// again), beside listing the same pack as a zip in the same run. The window's figure is the CPU
// time of its own thread, from the change to the table showing it: what the user waits for while
// nothing paints. One frame is about 16.7 ms; the option change is meant to stay under it.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pack/archive/pack_listing.h"
#include "pack/plan/episode_plan.h"

#ifdef VARNETH_BENCH_WINDOW
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QTimer>

#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_episode_table.h"
#include "ui/pack/pack_window.h"
#endif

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

// The pairing, made once when the pack or the folder changes (on a worker): every name read.
void BM_PairWithVideos(benchmark::State& state) {
    const Season& season = TheSeason();
    for (auto _ : state)
        benchmark::DoNotOptimize(PairWithVideos(season.index, season.videos));
}
BENCHMARK(BM_PairWithVideos)->Unit(benchmark::kMillisecond);

// A change of options (here the target encoding, back and forth) with the pairing kept and one
// pairing changed by the user: the flat plan and the names again, as the window's worker does.
void BM_NameAgain(benchmark::State& state) {
    const Season& season = TheSeason();
    const EpisodePairing pairing = PairWithVideos(season.index, season.videos);
    const PairingChanges changes{{ToString(season.checked.front()), 5}};
    bool utf8 = false;
    for (auto _ : state) {
        utf8 = !utf8;
        ExtractionPlan flat =
            MakePlan(season.zip, season.index, WindowOptions(season, utf8), season.tags);
        const EpisodePlan plan =
            NameEpisodes(std::move(flat), season.index, pairing, NamingProfile::Chs, changes);
        if (plan.rows.size() != season.checked.size()) {
            state.SkipWithError("a row is missing");
            break;
        }
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_NameAgain)->Unit(benchmark::kMillisecond);

// The flat plan alone, which the pairing starts from.
void BM_FlatPlanAlone(benchmark::State& state) {
    const Season& season = TheSeason();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MakePlan(season.zip, season.index, WindowOptions(season, true), season.tags));
}
BENCHMARK(BM_FlatPlanAlone)->Unit(benchmark::kMillisecond);

// CPU time of the calling thread: a busy machine stretches wall time, not this.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Listing the pack on this thread, the yardstick of the ratios below, in the same CPU time as the
// window's figure: the best of a few runs.
double ListingMs() {
    static const double ms = [] {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const double start = ThreadCpuMs();
            benchmark::DoNotOptimize(ListPack(TheSeason().zip));
            best = std::min(best, ThreadCpuMs() - start);
        }
        return best;
    }();
    return ms;
}

#ifdef VARNETH_BENCH_WINDOW

// The videos of the season as files beside the pack: the window proposes pairing with them.
void WriteVideos(const Season& season) {
    for (const FolderVideo& video : season.videos)
        std::ofstream(video.path).put('\0');
}

varneth::PackWindowHooks QuietHooks() {
    varneth::PackWindowHooks hooks;
    hooks.showMessage = [](QWidget*, const QString&) {};
    return hooks;
}

// Runs the event loop until the window's episode table shows what `change` asked for; false when
// it did not within 60 s.
template <typename Change>
bool ChangeAndWait(varneth::PackWindow& window, Change change) {
    bool shown = false;
    QEventLoop loop;
    const auto connection =
        QObject::connect(&window, &varneth::PackWindow::episodesShown, &loop, [&] {
            shown = true;
            loop.quit();
        });
    change();
    if (!shown) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    return shown;
}

enum class WindowChange { Format, Checkbox, ShiftStep };

// The window opened on the season, its table shown; then one change per iteration, each undone by
// the next.
void BM_WindowOptionChange(benchmark::State& state) {
    const auto kind = static_cast<WindowChange>(state.range(0));
    const Season& season = TheSeason();
    WriteVideos(season);
    varneth::PackWindow window(QString::fromStdString(season.zip.string()), QuietHooks());
    window.show();
    if (!ChangeAndWait(window, [] {})) {
        state.SkipWithError("the episode table did not show");
        return;
    }
    auto* format = window.findChild<QComboBox*>("subtitleFormat");
    auto* shift = window.findChild<QDoubleSpinBox*>("timeShift");
    QTreeWidgetItem* first = window.entryList()->FirstChecked();
    bool on = false;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        on = !on;
        const double cpuStart = ThreadCpuMs();
        const auto wallStart = std::chrono::steady_clock::now();
        const bool shown = ChangeAndWait(window, [&] {
            switch (kind) {
                case WindowChange::Format:
                    format->setCurrentIndex(on ? 1 : 0);
                    break;
                case WindowChange::Checkbox:
                    first->setCheckState(varneth::PackEntryList::NameColumn,
                                         on ? Qt::Unchecked : Qt::Checked);
                    break;
                case WindowChange::ShiftStep:
                    shift->stepBy(on ? 1 : -1);
                    break;
            }
        });
        QApplication::processEvents();  // the table paints
        const double spent = ThreadCpuMs() - cpuStart;
        if (!shown) {
            state.SkipWithError("the table did not show the change");
            break;
        }
        state.SetIterationTime(spent / 1e3);
        cpu += spent;
        wall +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
                .count();
    }
    const double n = double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["window_ms"] = cpu / n;
    state.counters["until_shown_ms"] = wall / n;
    state.counters["vs_listing"] = cpu / n / ListingMs();
    state.counters["vs_frame"] = cpu / n / 16.7;
}
BENCHMARK(BM_WindowOptionChange)
    ->ArgName("change")  // 0: format, 1: a subtitle unchecked, 2: a step of the time shift
    ->Arg(int(WindowChange::Format))
    ->Arg(int(WindowChange::Checkbox))
    ->Arg(int(WindowChange::ShiftStep))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef VARNETH_BENCH_WINDOW
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
