// Start-up of the program against the demo site, beside a minimal Qt Widgets program showing one
// label in the same Chinese font, alternating in one run. Measured from just before the process
// is started to the window's first paint ("show"), and to the first paint of the list holding
// rows. The first paint event comes before the window's contents are drawn: the minimal program
// sets up fontconfig and loads its font only then, while the program has laid its controls' text
// out before it shows. So "painted" is measured as well, once the whole first frame is drawn,
// which counts the fonts on both sides. Also the peak memory of each, once the page is on screen,
// and the shared libraries it maps. Where they are built, two more take their turns: the same
// program linked without the pack libraries (which the window's program sheds once its pack work
// runs in varneth-pack), and as its control the whole program linked the same position-dependent
// way. Each ratio is given twice: of the sums over the turns, and as the median of the turns' own
// ratios, which one slow turn does not move.
//
// Run under a display (e.g. xvfb-run -a) or with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo_site.h"
#include "startup_probe.h"
#if VARNETH_BENCH_HAVE_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

#ifndef VARNETH_BENCH_PROGRAM_WITHOUT_PACKS
#define VARNETH_BENCH_PROGRAM_WITHOUT_PACKS ""
#define VARNETH_BENCH_PROGRAM_POSITION_DEPENDENT ""
#endif

namespace {

struct ChildRun {
    bool ok = false;
    std::map<std::string, long long> values;  // shown_ns, rows_ns, peak_kb
    long long startNs = 0;
};

ChildRun RunChild(const std::vector<std::string>& args) {
    ChildRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    run.startNs = varneth::bench::MonotonicNs();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    char name[64];
    long long value = 0;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end == std::string::npos ? end : end - at);
        if (std::sscanf(line.c_str(), "%63s %lld", name, &value) == 2)
            run.values[name] = value;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.values.count("shown_ns");
    return run;
}

// Each start is measured from a display that has finished with the program before: a child's
// windows are torn down by the display after the child has ended, and a start that overlaps that
// work measures the display, not the program. A user starts the program on a display at rest. So
// before each start the bench waits for two round trips to the display, which it answers only
// after everything queued before them.
class DisplayAtRest {
  public:
    DisplayAtRest() {
#if VARNETH_BENCH_HAVE_XCB
        if (std::getenv("DISPLAY") != nullptr) {
            connection_ = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(connection_)) {
                xcb_disconnect(connection_);
                connection_ = nullptr;
            }
        }
#endif
    }
    ~DisplayAtRest() {
#if VARNETH_BENCH_HAVE_XCB
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
#endif
    }
    DisplayAtRest(const DisplayAtRest&) = delete;
    DisplayAtRest& operator=(const DisplayAtRest&) = delete;

    void Wait() {
#if VARNETH_BENCH_HAVE_XCB
        for (int i = 0; connection_ != nullptr && i < 2; ++i)
            std::free(
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
#endif
    }

  private:
#if VARNETH_BENCH_HAVE_XCB
    xcb_connection_t* connection_ = nullptr;
#endif
};

// Sums of one program's figures over the runs.
struct Totals {
    double showMs = 0, paintedMs = 0, peakMb = 0, libraries = 0;
    int runs = 0;

    bool Add(const ChildRun& run) {
        if (!run.ok || !run.values.count("peak_kb") || !run.values.count("painted_ns"))
            return false;
        showMs += ShownMs(run);
        paintedMs += PaintedMs(run);
        peakMb += run.values.at("peak_kb") / 1024.0;
        libraries += run.values.count("libraries") ? run.values.at("libraries") : 0;
        ++runs;
        return true;
    }
    static double ShownMs(const ChildRun& run) {
        return (run.values.at("shown_ns") - run.startNs) / 1e6;
    }
    static double PaintedMs(const ChildRun& run) {
        return (run.values.at("painted_ns") - run.startNs) / 1e6;
    }
};

// The ratio of each turn's pair, program over minimal, and their median: a turn that the machine's
// load slowed for one side only (another process waking up) moves a mean of the sums, but not the
// median of the pairs.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_StartupSideBySide(benchmark::State& state) {
    varneth::demo::DemoSite site;
    const std::string caFile = "/tmp/varneth-bench-ca-" + std::to_string(getpid()) + ".pem";
    std::ofstream(caFile) << site.caPem();
    const std::string withoutPacks = VARNETH_BENCH_PROGRAM_WITHOUT_PACKS;
    const std::string control = VARNETH_BENCH_PROGRAM_POSITION_DEPENDENT;
    Totals minimal, program, lean, whole;
    DisplayAtRest display;
    auto startAtRest = [&display](const std::vector<std::string>& args) {
        display.Wait();
        return RunChild(args);
    };
    double rowsAfterShow = 0;
    std::vector<double> shownRatios, paintedRatios;
    for (auto _ : state) {
        // Taking turns, so that the machine's load falls on each alike.
        const ChildRun m = startAtRest({VARNETH_BENCH_MINIMAL});
        const ChildRun p = startAtRest({VARNETH_BENCH_PROGRAM, site.hostPort(), caFile});
        if (!minimal.Add(m) || !p.values.count("rows_ns") || !program.Add(p) ||
            (!withoutPacks.empty() &&
             (!lean.Add(startAtRest({withoutPacks, site.hostPort(), caFile})) ||
              !whole.Add(startAtRest({control, site.hostPort(), caFile}))))) {
            state.SkipWithError("a child program failed");
            break;
        }
        state.SetIterationTime((p.values.at("shown_ns") - p.startNs) / 1e9);
        shownRatios.push_back(Totals::ShownMs(p) / Totals::ShownMs(m));
        paintedRatios.push_back(Totals::PaintedMs(p) / Totals::PaintedMs(m));
        rowsAfterShow += (p.values.at("rows_ns") - p.values.at("shown_ns")) / 1e6;
    }
    std::remove(caFile.c_str());
    if (program.runs == 0)
        return;
    const double runs = program.runs;
    state.counters["minimal_show_ms"] = minimal.showMs / runs;
    state.counters["varneth_show_ms"] = program.showMs / runs;
    state.counters["show_ratio"] = program.showMs / minimal.showMs;
    state.counters["minimal_painted_ms"] = minimal.paintedMs / runs;
    state.counters["varneth_painted_ms"] = program.paintedMs / runs;
    state.counters["painted_ratio"] = program.paintedMs / minimal.paintedMs;
    state.counters["show_ratio_median"] = Median(shownRatios);
    state.counters["painted_ratio_median"] = Median(paintedRatios);
    state.counters["rows_after_show_ms"] = rowsAfterShow / runs;
    state.counters["minimal_peak_MB"] = minimal.peakMb / runs;
    state.counters["varneth_peak_MB"] = program.peakMb / runs;
    state.counters["minimal_libs"] = minimal.libraries / runs;
    state.counters["varneth_libs"] = program.libraries / runs;
    if (lean.runs == program.runs) {
        state.counters["no_pack_libs_show_ms"] = lean.showMs / runs;
        state.counters["no_pack_libs_show_ratio"] = lean.showMs / minimal.showMs;
        state.counters["no_pack_libs_peak_MB"] = lean.peakMb / runs;
        state.counters["no_pack_libs_libs"] = lean.libraries / runs;
        state.counters["control_show_ratio"] = whole.showMs / minimal.showMs;
        state.counters["no_pack_libs_vs_control"] = lean.showMs / whole.showMs;
    }
}
BENCHMARK(BM_StartupSideBySide)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
