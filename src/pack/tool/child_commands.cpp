#include "child_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "arguments.h"
#include "commands.h"
#include "pack/archive/pack_listing.h"
#include "pack/base/entry_id.h"
#include "pack/extract/entry_languages.h"
#include "pack/extract/extraction.h"
#include "pack/json/listing_json.h"
#include "pack/json/plan_json.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack::tool {
namespace {

std::atomic<bool> stopAsked{false};

void OnStop(int) {
    stopAsked.store(true);
}

int ReadCommand(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args, {"--id", "--max-bytes"}, {});
    if (!parsed.error.empty())
        return Usage(parsed.error);
    const std::optional<EntryId> id = ParseEntryId(parsed.value("--id").value_or(""));
    if (!id)
        return Usage("read needs --id ID, as list --json gives it: 3/0");
    std::uint64_t maxBytes = 1 << 20;
    if (const auto text = parsed.value("--max-bytes")) {
        char* end = nullptr;
        maxBytes = std::strtoull(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0')
            return Usage("bad --max-bytes " + *text);
    }
    const EntryBytes entry = ReadEntry(PathFromUtf8(*parsed.file), *id, maxBytes);
    if (!entry.error.ok())
        return Fail(entry.error);
    if (std::fwrite(entry.bytes.data(), 1, entry.bytes.size(), stdout) != entry.bytes.size() ||
        std::fflush(stdout) != 0) {
        return Fail({PackErrorKind::Io, "cannot write to standard output"});
    }
    std::fprintf(stderr, "{\"read\":{\"bytes\":%zu,\"truncated\":%s}}\n", entry.bytes.size(),
                 entry.truncated ? "true" : "false");
    return 0;
}

int LanguagesCommand(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args, {"--names-encoding"}, {});
    if (!parsed.error.empty())
        return Usage(parsed.error);
    ListOptions options;
    if (auto name = parsed.value("--names-encoding");
        name && !ParseNamesEncoding(*name, options.names)) {
        return Usage("unknown names encoding " + *name);
    }
    const PackListing listing = ListPack(PathFromUtf8(*parsed.file), options);
    const std::vector<LanguageTag> languages =
        GuessEntryLanguages(PathFromUtf8(*parsed.file), listing);
    const std::string out = IndexToJson(listing, languages) + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    // The index says what went wrong, nested packs' errors included; the status says the
    // listing's own, so that a script need not read the JSON to see the pack is not whole.
    return listing.error.ok() ? 0 : Fail(listing.error);
}

// A plan is small (a line per entry, at most the entry limit of them): more is not a plan.
constexpr long kLargestPlan = 64l << 20;

bool ReadPlanFile(const std::string& file, std::string& out) {
    // By its wide name on Windows: never through the ANSI code page.
    std::ifstream in(PathFromUtf8(file), std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (out.size() + std::size_t(in.gcount()) > std::size_t(kLargestPlan))
            return false;
        out.append(buffer, std::size_t(in.gcount()));
    }
    return in.eof() && !in.bad();
}

int RunPlanCommand(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args, {}, {"--progress-json"});
    if (!parsed.error.empty())
        return Usage(parsed.error);
    std::string text;
    if (!ReadPlanFile(*parsed.file, text))
        return Fail({PackErrorKind::Io, "cannot read the plan " + *parsed.file});
    ExtractionPlan plan;
    if (!PlanFromJson(text, plan))
        return Usage("the plan " + *parsed.file + " is not one");
    // The plan came from a file: a target outside its folder is refused before anything is
    // written, whoever wrote the file.
    if (!TargetsStayInFolder(plan))
        return Usage("a target of the plan lies outside its folder");
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
    ExtractControl control;
    control.cancel = &stopAsked;
    if (parsed.has("--progress-json")) {
        // At most every 50 ms: the reader repaints a bar, it needs no more.
        control.progress = [last = std::chrono::steady_clock::time_point{}](
                               const ExtractProgress& progress) mutable {
            const auto now = std::chrono::steady_clock::now();
            if (now - last < std::chrono::milliseconds(50))
                return;
            last = now;
            std::fprintf(stderr, "%s\n", ProgressToJson(progress).c_str());
            std::fflush(stderr);
        };
        // Each at once and whole: the parent may end this process at any moment, and then knows
        // what is on disk from these lines alone.
        control.entryBegun = [](const PlannedEntry& entry) {
            std::fprintf(stderr, "%s\n", EntryBegunToJson(entry).c_str());
            std::fflush(stderr);
        };
        control.fileWritten = [](const WrittenFile& file) {
            std::fprintf(stderr, "%s\n", FileWrittenToJson(file).c_str());
            std::fflush(stderr);
        };
    }
    const ExtractResult result = ExtractByPlan(plan, control);
    const std::string out = ResultToJson(result) + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    for (const SkippedEntry& skipped : result.skipped) {
        std::fprintf(stderr, "varneth-pack: skipped %s: %s\n", ToString(skipped.id).c_str(),
                     std::string(UserMessage(skipped.why)).c_str());
    }
    if (!result.error.ok())
        return Fail(result.error);
    return result.complete() ? 0 : ExitStatus(result.skipped.front().why);
}

}  // namespace

bool RunChildCommand(const std::string& command, const std::vector<std::string>& args,
                     int& status) {
    if (command == "read")
        status = ReadCommand(args);
    else if (command == "languages")
        status = LanguagesCommand(args);
    else if (command == "run-plan")
        status = RunPlanCommand(args);
    else
        return false;
    return true;
}

}  // namespace varneth::pack::tool
