// The pack window on real packs, in one run: from opening it on a 20 MB zip of 2,000 entries
// (code-page-936 names) to the list on screen, beside `bsdtar -tf` on the same file as a child
// process (what a user's own tool takes, start-up included), and from selecting a 5 MB GB18030
// subtitle to its preview on screen. The window runs offscreen with real workers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "demo_packs.h"
#include "support/pack_writers.h"
#include "ui/pack/pack_entry_list.h"
#include "ui/pack/pack_preview.h"
#include "ui/pack/pack_window.h"

// Declared here because posix_spawnp below takes the environment explicitly, so bsdtar starts with
// this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using varneth::PackWindow;

// The temporary folder holds both zips and is removed with its contents when the static Files is
// destroyed at exit, so the paths stay valid for every benchmark.
struct Files {
    QTemporaryDir folder;
    fs::path manyEntries;
    fs::path bigSubtitle;
};

// Subtitle-like text that compresses as real subtitles do (about 4:1), deterministic.
std::string Lines(std::size_t size, unsigned seed, const char* text) {
    std::string out;
    out.reserve(size + 128);
    // Each seed gives its own sequence of numbers, so entries differ from one another but are the
    // same on every run; unsigned arithmetic wraps rather than overflowing.
    unsigned x = seed * 2654435761u + 1;
    // Whole cues are appended until the text reaches size, then the resize cuts it to exactly size
    // bytes, so the last cue is usually cut short.
    for (int cue = 1; out.size() < size; ++cue) {
        x = x * 1103515245u + 12345u;
        // Only the minutes and seconds of the start time vary, and a number from x is appended to
        // the dialogue so that lines are not all identical.
        out += std::to_string(cue) + "\r\n00:" + std::to_string(x % 60) + ":" +
               std::to_string((x >> 8) % 60) + ",000 --> 00:00:02,000\r\n" + text + " " +
               std::to_string(x % 99991) + "\r\n\r\n";
    }
    out.resize(size);
    return out;
}

Files& TheFiles() {
    // The packs are built on the first call, and each benchmark calls this before its timed loop,
    // so building them is never measured.
    static Files files = [] {
        Files made;
        const char* const tags[] = {"简体", "繁体", "双语", "English"};
        std::vector<varneth::demo::PackFile> entries;
        // Four entries per episode: for example i = 5 gives the folder 第2集 and the name
        // Show.E2.繁体.srt (5 / 4 + 1 = 2, tags[5 % 4]), each with 72 KiB of text.
        for (int i = 0; i < 2000; ++i) {
            entries.push_back({"第" + std::to_string(i / 4 + 1) + "集/Show.E" +
                                   std::to_string(i / 4 + 1) + "." + tags[i % 4] + ".srt",
                               Lines(72 * 1024, i, "我们没有多少时间了")});
        }
        made.manyEntries = made.folder.filePath("many.zip").toStdString();
        varneth::testing::WriteFile(
            made.manyEntries.string(),
            varneth::demo::MakeZip(entries, varneth::demo::ZipNames::CodePage936));
        // 5 MB in GB18030: the first half of each cue line is Chinese.
        std::string gb;
        const std::string line = "\xCE\xD2\xC3\xC7\xC3\xBB\xD3\xD0\xB6\xE0\xC9\xD9\xCA\xB1\xBC\xE4";
        // 5 << 20 is 5,242,880 bytes of text.
        gb = Lines(5 << 20, 7, line.c_str());
        made.bigSubtitle = made.folder.filePath("big.zip").toStdString();
        varneth::testing::WriteFile(
            made.bigSubtitle.string(),
            varneth::demo::MakeZip({{"Big.简体.srt", gb}}, varneth::demo::ZipNames::Utf8));
        return made;
    }();
    return files;
}

varneth::PackWindowHooks QuietHooks() {
    varneth::PackWindowHooks hooks;
    // A message is dropped rather than shown, so nothing waits for a user during a run.
    hooks.showMessage = [](QWidget*, const QString&) {};
    return hooks;
}

// Runs the event loop until `signal` of `sender` fires (10 s at most).
template <typename Sender, typename Signal>
void WaitFor(const Sender* sender, Signal signal) {
    // The signal is connected before exec, so a signal sent earlier is missed and the wait lasts
    // the full 10 s; a timeout returns just as a signal does.
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_PackWindowListShown(benchmark::State& state) {
    const QString pack = QString::fromStdString(TheFiles().manyEntries.string());
    std::size_t rows = 0;
    for (auto _ : state) {
        // The window is built and destroyed in each iteration, so opening the pack and reading its
        // entries fall inside the timing.
        PackWindow window(pack, QuietHooks());
        window.show();
        WaitFor(&window, &PackWindow::listShown);
        QApplication::processEvents();  // the list paints
        // Only the last iteration's count of top-level rows is reported.
        rows = static_cast<std::size_t>(window.entryList()->topLevelItemCount());
    }
    state.counters["entries"] = static_cast<double>(rows);
    state.counters["pack_MB"] = static_cast<double>(fs::file_size(TheFiles().manyEntries)) / 1e6;
}
// Real time is used because the work runs on worker threads and in the event loop, not only in
// this thread's CPU time.
BENCHMARK(BM_PackWindowListShown)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_BsdtarList(benchmark::State& state) {
    const std::string pack = TheFiles().manyEntries.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // bsdtar's listing goes to /dev/null (descriptor 1), so writing 2,000 names to a terminal is
    // not timed.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("bsdtar"), const_cast<char*>("-tf"),
                        const_cast<char*>(pack.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "bsdtar", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("bsdtar did not start");
            break;
        }
        int status = 0;
        // Waiting for exit makes each iteration cover the child from spawn to its end.
        waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_BsdtarList)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PreviewOf5MbSubtitle(benchmark::State& state) {
    PackWindow window(QString::fromStdString(TheFiles().bigSubtitle.string()), QuietHooks());
    window.show();
    WaitFor(&window, &PackWindow::listShown);
    varneth::PackPreview* preview = window.preview();
    // A preview already running after opening is awaited first, so its shown signal cannot end the
    // first timed wait early.
    if (preview->busy())
        WaitFor(preview, &varneth::PackPreview::shown);
    for (auto _ : state) {
        preview->ShowEntry(varneth::pack::EntryId{{0}}, true, true);
        WaitFor(preview, &varneth::PackPreview::shown);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PreviewOf5MbSubtitle)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // The platform is set before QApplication is constructed, because it is chosen then; a
    // platform the caller set is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt sees only the program name, leaving the benchmark flags in argv for
    // benchmark::Initialize.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
