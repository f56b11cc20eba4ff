// Packs beside bsdtar, the same library's own tool on the same files in the same run: listing a
// 20 MB zip of 2,000 entries, extracting a 7z of about 40 MB (the library in this process, and
// both tools as child processes), and the growth of peak memory while one 120 MB entry is
// extracted (measured in a child process, whose peak is reset first).
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pack/archive/pack_listing.h"
#include "pack/extract/extraction.h"

// Declared so that posix_spawnp can pass this process's environment to the children it starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Deterministic bytes: `random` parts do not compress, the rest reads like subtitle lines.
std::string Content(std::size_t size, std::uint64_t seed, double randomShare) {
    std::string out;
    // The extra 64 bytes cover the last block or line running past size before the final resize.
    out.reserve(size + 64);
    // The multiplier is odd, so the multiply is one-to-one modulo 2^64 and distinct seeds give
    // distinct starting states for the xorshift steps below.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    // For example, an 11,264-byte entry at 0.9 gives 10,137 random bytes; the loop appends 8 bytes
    // at a time, so the random part ends at 10,144 and the lines fill the remaining bytes.
    const auto randomBytes = std::size_t(double(size) * randomShare);
    while (out.size() < randomBytes) {
        const std::uint64_t v = next();
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    // The lines repeat the same pattern with only the numbers changing, which makes this part
    // compressible, unlike the random part before it.
    for (int line = 1; out.size() < size; ++line) {
        out += std::to_string(line) + "\n00:" + std::to_string(next() % 60) +
               ":01,000 --> 00:00:02,000\nLine " + std::to_string(next() % 100000) + "\n\n";
    }
    // Cuts the last line's overshoot, so every entry is exactly size bytes long.
    out.resize(size);
    return out;
}

// Writes a pack of the format named, with entries subs/0.srt, subs/1.srt and so on; entry i is
// seeded with i + 1, so no two entries have the same content.
void WritePack(const fs::path& file, const char* format, const char* options, int entries,
               std::size_t entrySize, double randomShare) {
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(),
                                                                   &archive_write_free);
    archive_write_set_format_by_name(writer.get(), format);
    // With nullptr the writer keeps the library's default options.
    if (options != nullptr) {
        archive_write_set_options(writer.get(), options);
    }
    archive_write_open_filename(writer.get(), file.c_str());
    for (int i = 0; i < entries; ++i) {
        const std::string data = Content(entrySize, std::uint64_t(i) + 1, randomShare);
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        const std::string name = "subs/" + std::to_string(i) + ".srt";
        archive_entry_set_pathname(entry.get(), name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), la_int64_t(data.size()));
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), data.data(), data.size());
    }
    // Closes the archive explicitly, so it is finished on disk before the unique_ptr frees the
    // writer.
    archive_write_close(writer.get());
}

// Held in a function-local static, so the destructor removes the folder and all the packs once, at
// program exit.
struct Packs {
    ~Packs() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    fs::path zip2000;   // 2,000 entries, about 20 MB
    fs::path sevenZip;  // about 40 MB
    fs::path bigEntry;  // one 120 MB entry
};

const Packs& ThePacks() {
    // The lambda runs on the first call only, and every benchmark calls ThePacks before its timed
    // loop, so writing the packs is never timed.
    static const Packs packs = [] {
        Packs p;
        std::string name = (fs::temp_directory_path() / "bench-pack-XXXXXX").string();
        p.folder = ::mkdtemp(name.data());
        p.zip2000 = p.folder / "2000.zip";
        p.sevenZip = p.folder / "pack.7z";
        p.bigEntry = p.folder / "big.zip";
        // 2,000 entries of 11 KB with 90% of each entry random come to about 22 MB of content.
        WritePack(p.zip2000, "zip", nullptr, 2000, 11 * 1024, 0.9);
        // 40 entries of 1,200 KB come to about 47 MB of content, 80% of it random, written at
        // compression level 1.
        WritePack(p.sevenZip, "7zip", "7zip:compression-level=1", 40, 1200 * 1024, 0.8);
        // 120u << 20 is 125,829,120 bytes, half of it random.
        WritePack(p.bigEntry, "zip", "zip:compression-level=1", 1, 120u << 20, 0.5);
        return p;
    }();
    return packs;
}

// Runs a program found on PATH, with its standard output sent to /dev/null, and waits for it;
// returns its exit status, or -1 when it could not be started or waited for, or when it ended by a
// signal.
int RunChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The strings are copied because the spawn call takes char* and not const char*; argv must end
    // with nullptr.
    std::vector<std::string> copy = args;
    for (std::string& arg : copy) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int r = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (r != 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lists the zip inside this process; the pack_MB counter reports the zip's size in MiB next to the
// time.
void BM_ListZip2000_Library(benchmark::State& state) {
    const Packs& packs = ThePacks();
    for (auto _ : state) {
        const varneth::pack::PackListing listing = varneth::pack::ListPack(packs.zip2000);
        if (listing.entries.size() != 2000) {
            state.SkipWithError("listing failed");
        }
    }
    state.counters["pack_MB"] = double(fs::file_size(packs.zip2000)) / (1 << 20);
}

void BM_ListZip2000_Tool(benchmark::State& state) {
    const Packs& packs = ThePacks();
    for (auto _ : state) {
        RunChild({VARNETH_PACK_TOOL, "list", packs.zip2000.string()});
    }
}

void BM_ListZip2000_Bsdtar(benchmark::State& state) {
    const Packs& packs = ThePacks();
    for (auto _ : state) {
        RunChild({"bsdtar", "-tf", packs.zip2000.string()});
    }
}

// Each run extracts into a fresh folder; removing it is not timed.
template <typename Extract>
void ExtractRuns(benchmark::State& state, Extract extract) {
    // All three extractors read the same 7z into the same out folder, so their times can be
    // compared.
    const Packs& packs = ThePacks();
    const fs::path out = packs.folder / "out";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        // The pause around the removal keeps the cleanup of the previous run out of the time, as
        // the comment above says.
        extract(packs.sevenZip, out);
    }
    fs::remove_all(out);
    state.counters["pack_MB"] = double(fs::file_size(packs.sevenZip)) / (1 << 20);
}

void BM_Extract7z_Library(benchmark::State& state) {
    ExtractRuns(state, [&](const fs::path& pack, const fs::path& out) {
        varneth::pack::ExtractOptions options;
        options.targetFolder = out;
        // keepFolders matches bsdtar, which recreates the subs/ folder of each entry.
        options.keepFolders = true;
        // The check expects all 40 entries to be written.
        if (varneth::pack::ExtractPack(pack, options).written.size() != 40) {
            state.SkipWithError("extraction failed");
        }
    });
}

void BM_Extract7z_Tool(benchmark::State& state) {
    ExtractRuns(state, [](const fs::path& pack, const fs::path& out) {
        RunChild(
            {VARNETH_PACK_TOOL, "extract", pack.string(), "--to", out.string(), "--keep-folders"});
    });
}

void BM_Extract7z_Bsdtar(benchmark::State& state) {
    ExtractRuns(state, [](const fs::path& pack, const fs::path& out) {
        RunChild({"bsdtar", "-xf", pack.string(), "-C", out.string()});
    });
}

// The tool and bsdtar taking turns, so that a change in the machine's load falls on both alike;
// the counter is the ratio of their summed times.
// CPU time (user and system) of the children that ended so far, in seconds: steadier than the
// wall clock on a shared machine.
double ChildrenCpuSeconds() {
    // RUSAGE_CHILDREN counts only children that have been waited for; RunChild waits before it
    // returns, so the difference around a call covers that call's child.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Each iteration runs the tool and then bsdtar, adding each one's wall time and child CPU time;
// both ratios divide the sums, so 1.2 means the tool took 20% longer over the whole run.
template <typename Run>
void Alternating(benchmark::State& state, Run tool, Run bsdtar) {
    using Clock = std::chrono::steady_clock;
    Clock::duration toolTime{}, bsdtarTime{};
    double toolCpu = 0, bsdtarCpu = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = ChildrenCpuSeconds();
        tool();
        toolTime += Clock::now() - start;
        toolCpu += ChildrenCpuSeconds() - cpu;
        start = Clock::now();
        cpu = ChildrenCpuSeconds();
        bsdtar();
        bsdtarTime += Clock::now() - start;
        bsdtarCpu += ChildrenCpuSeconds() - cpu;
    }
    state.counters["tool_over_bsdtar"] = double(toolTime.count()) / double(bsdtarTime.count());
    state.counters["cpu_tool_over_bsdtar"] = toolCpu / bsdtarCpu;
}

void BM_ListZip2000_ToolOverBsdtar(benchmark::State& state) {
    const Packs& packs = ThePacks();
    const std::string zip = packs.zip2000.string();
    // Both lambdas are wrapped in std::function so that they share one type, which Run must deduce
    // to.
    Alternating(state, std::function<void()>([&] {
                    RunChild({VARNETH_PACK_TOOL, "list", zip});
                }),
                std::function<void()>([&] {
                    RunChild({"bsdtar", "-tf", zip});
                }));
}

void BM_Extract7z_ToolOverBsdtar(benchmark::State& state) {
    const Packs& packs = ThePacks();
    const std::string pack = packs.sevenZip.string();
    const fs::path out = packs.folder / "out";
    auto fresh = [&out] {
        fs::remove_all(out);
        fs::create_directories(out);
    };
    // The folder is emptied before each run; that takes the same time for both.
    Alternating(
        state, std::function<void()>([&] {
            fresh();
            RunChild({VARNETH_PACK_TOOL, "extract", pack, "--to", out.string(), "--keep-folders"});
        }),
        std::function<void()>([&] {
            fresh();
            RunChild({"bsdtar", "-xf", pack, "-C", out.string()});
        }));
    fs::remove_all(out);
}

// Opening a preview of one entry of the 2,000-entry zip against listing it, taking turns in one
// run: the last entry, which a preview reaches only by passing over all the others, and the
// first. The read goes by id, in one pass that ends at the entry.
void BM_PreviewOverListZip2000(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Packs& packs = ThePacks();
    // The pack is listed once, outside the loop, only to learn the ids of the first and last
    // entries.
    const varneth::pack::PackListing index = varneth::pack::ListPack(packs.zip2000);
    if (index.entries.size() != 2000) {
        state.SkipWithError("listing failed");
        return;
    }
    const varneth::pack::EntryId first = index.entries.front().id;
    const varneth::pack::EntryId last = index.entries.back().id;
    Clock::duration list{}, previewLast{}, previewFirst{};
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(varneth::pack::ListPack(packs.zip2000).entries.size());
        list += Clock::now() - start;
        start = Clock::now();
        const varneth::pack::EntryBytes bytes =
            varneth::pack::ReadEntry(packs.zip2000, last, 1 << 20);
        previewLast += Clock::now() - start;
        start = Clock::now();
        benchmark::DoNotOptimize(varneth::pack::ReadEntry(packs.zip2000, first, 1 << 20));
        previewFirst += Clock::now() - start;
        // Only the preview of the last entry is checked; the preview of the first is timed but not
        // checked.
        if (!bytes.error.ok() || bytes.bytes.empty()) {
            state.SkipWithError("preview failed");
        }
    }
    // Ratios of summed times, so 0.5 means previewing the last entry took half as long as listing
    // the whole zip.
    state.counters["last_over_list"] = double(previewLast.count()) / double(list.count());
    state.counters["first_over_list"] = double(previewFirst.count()) / double(list.count());
}

// Returns the number that follows the given label in /proc/self/status, such as the kB count after
// "VmRSS:", or -1 when no line starts with the label.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            // std::stol skips the spaces after the label and stops at " kB", so the value comes
            // out in kB.
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// Peak resident memory growth while extracting the 120 MB entry, in a child process: its peak
// is reset to its current size ("5" to clear_refs) just before.
void BM_PeakMemoryExtracting120MB(benchmark::State& state) {
    const Packs& packs = ThePacks();
    double growthMb = 0;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        // Extracting in a forked child keeps memory already used by this process, such as the
        // earlier benchmarks' allocations, out of the peak being measured.
        const pid_t child = fork();
        if (child == 0) {
            const fs::path out = packs.folder / "big-out";
            fs::create_directories(out);
            std::ofstream("/proc/self/clear_refs") << "5";
            // The resident size is read right after the reset, so growth is the peak reached
            // during extraction minus the size at the reset.
            const long before = StatusKb("VmRSS:");
            varneth::pack::ExtractOptions options;
            options.targetFolder = out;
            const bool ok = varneth::pack::ExtractPack(packs.bigEntry, options).error.ok();
            // Growth is in kB; -1 tells the parent that extraction failed.
            const long growth = ok ? StatusKb("VmHWM:") - before : -1;
            fs::remove_all(out);
            (void)!write(pipeFds[1], &growth, sizeof growth);
            // _exit skips static destructors, so the child's copy of Packs does not remove the
            // folder that the parent still uses.
            _exit(0);
        }
        // The parent closes its write end, so read sees end of file if the child dies without
        // writing, and growth stays -1.
        close(pipeFds[1]);
        long growth = -1;
        (void)!read(pipeFds[0], &growth, sizeof growth);
        close(pipeFds[0]);
        waitpid(child, nullptr, 0);
        if (growth < 0) {
            state.SkipWithError("extraction failed");
            return;
        }
        // kB divided by 1024 gives MB; for example 51,200 kB reports 50.
        growthMb = double(growth) / 1024;
    }
    state.counters["peak_growth_MB"] = growthMb;
}

}  // namespace

BENCHMARK(BM_ListZip2000_Library)->Unit(benchmark::kMillisecond);
// Real time is used because the work happens in a child process, whose CPU time this process's CPU
// timer does not count.
BENCHMARK(BM_ListZip2000_Tool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListZip2000_Bsdtar)->Unit(benchmark::kMillisecond)->UseRealTime();
// Four iterations each, since every run extracts about 47 MB.
BENCHMARK(BM_Extract7z_Library)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Extract7z_Tool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_Extract7z_Bsdtar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_ListZip2000_ToolOverBsdtar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Extract7z_ToolOverBsdtar)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);
BENCHMARK(BM_PreviewOverListZip2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// A single iteration, so one child is forked and measured.
BENCHMARK(BM_PeakMemoryExtracting120MB)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
