/*
 * Runs the pack window's jobs as varneth-pack subcommands through RunPackTool, each under caps.
 * The answer is read as JSON from the child's standard output. News arriving during the run comes
 * as JSON lines on standard error and is picked up by an onLine callback. When the child did not
 * exit with output, or its JSON does not parse, the job returns RunPackTool's own error, or Io
 * when the run itself reported none. An extraction also keeps a ChildExtractionRecord fed from
 * those lines, so a child ended early still reports the files it put on disk. A sync runs two
 * children in turn: one to learn the video's length, then the sync itself under caps scaled to
 * that length.
 */
#include "pack/child/pack_child_jobs.h"

#include <cstdlib>

#include "pack/child/child_extraction_record.h"
#include "pack/child/plan_file.h"
#include "pack/json/listing_json.h"
#include "pack/json/plan_json.h"
#include "pack/json/sync_report_json.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

namespace fs = std::filesystem;

// A pack named like an option would be taken for one.
std::string FileArgument(const fs::path& file) {
    const std::string out = pack::Utf8FromPath(file);
    // Only a relative path can start with '-'; "-x.zip" becomes "./-x.zip", which names the same
    // file.
    return out.starts_with('-') ? "./" + out : out;
}

bool Answered(const platform::ChildResult& child) {
    // A cancelled, capped or crashed child, or one that exited printing nothing, has no answer to
    // parse.
    return child.end == platform::ChildEnd::Exited && !child.output.empty();
}

}  // namespace

PackIndex IndexPackInChild(const fs::path& pack, const PackToolRun& run,
                           const platform::ChildCancel* cancel) {
    const PackToolResult result = RunPackTool({"languages", FileArgument(pack)}, run, cancel);
    PackIndex index;
    // The tool prints the index also when the listing failed part way: its error is the truth.
    if (Answered(result.child) &&
        pack::IndexFromJson(result.child.output, index.listing, index.languages)) {
        return index;
    }
    // A clean run whose JSON failed to parse gets an Io detail; otherwise the run's own error, a
    // cap or a cancel, is kept.
    index.listing.error =
        result.error.ok()
            ? pack::PackError{pack::PackErrorKind::Io, "varneth-pack's index could not be read"}
            : result.error;
    return index;
}

pack::EntryBytes ReadEntryInChild(const fs::path& pack, const pack::EntryId& id,
                                  std::uint64_t maxBytes, const PackToolRun& run,
                                  const platform::ChildCancel* cancel) {
    PackToolRun capped = run;
    // One byte past the request, so a full read of exactly maxBytes stays within the cap.
    capped.caps.maxOutputBytes = maxBytes + 1;  // a tool that wrote more than asked is ended
    bool truncated = false;
    const auto onLine = [&truncated](platform::ChildStream stream, std::string_view line) {
        // A substring test on the read summary line; when more than one such line arrives, the
        // last one decides.
        if (stream == platform::ChildStream::Error && line.starts_with("{\"read\":"))
            truncated = line.find("\"truncated\":true") != std::string_view::npos;
    };
    PackToolResult result = RunPackTool({"read", FileArgument(pack), "--id", pack::ToString(id),
                                         "--max-bytes", std::to_string(maxBytes)},
                                        capped, cancel, onLine);
    pack::EntryBytes entry;
    entry.error = result.error;
    // On any error the bytes stay empty and truncated stays false, even if the child printed
    // something.
    if (entry.error.ok()) {
        entry.bytes = std::move(result.child.output);
        entry.truncated = truncated;
    }
    return entry;
}

pack::ExtractResult ExtractInChild(
    const pack::ExtractionPlan& plan, const PackToolRun& run, const platform::ChildCancel* cancel,
    const std::function<void(const pack::ExtractProgress&)>& onProgress) {
    pack::ExtractResult out;
    const PlanFile file(pack::PlanToJson(plan));
    // An empty path means the plan could not be written; the PlanFile lives until the function
    // returns, past the child's whole run.
    if (file.path().empty()) {
        out.error = {pack::PackErrorKind::Io, "cannot write the extraction plan"};
        return out;
    }
    // Built before RunPackTool, so it notes the folders' files before the child writes anything.
    ChildExtractionRecord record(plan);
    pack::ExtractProgress progress;
    const auto onLine = [&](platform::ChildStream stream, std::string_view line) {
        if (stream != platform::ChildStream::Error)
            return;
        // The child's news of an entry begun or a file written is progress too: the caller
        // hears of each file as soon as it is on disk.
        if (record.Take(line)) {
            // A written line clears the entry under way, and the progress then keeps showing the
            // last entry named.
            if (!record.entryUnderWay().empty())
                progress.currentEntry = record.entryUnderWay();
            progress.filesWritten = int(record.written().size());
        } else if (!line.starts_with("{\"progress\":") || !pack::ProgressFromJson(line, progress)) {
            return;
        }
        if (onProgress)
            onProgress(progress);
    };
    const PackToolResult result = RunPackTool(
        {"run-plan", FileArgument(file.path()), "--progress-json"}, run, cancel, onLine);
    // A complete result from the child replaces everything the record gathered.
    if (Answered(result.child) && pack::ResultFromJson(result.child.output, out))
        return out;
    // Ended before its result: what it reported, and what it left, is all there is to tell.
    out.written = record.Settle();
    out.error = result.error.ok() ? pack::PackError{pack::PackErrorKind::Io,
                                                    "varneth-pack's result could not be read"}
                                  : result.error;
    return out;
}

pack::SyncReport SyncInChild(
    const fs::path& subtitle, const fs::path& video, const PackToolRun& tool,
    const platform::ChildCancel* cancel,
    const std::function<void(std::int64_t positionMs, std::int64_t durationMs)>& onProgress) {
    pack::SyncReport report;
    PackToolRun look = tool;
    look.caps = PackLookCaps();
    // The probe runs under look caps whatever caps the caller gave, and a cancel here stops before
    // any sync.
    const PackToolResult probe = RunPackTool({"video-length", FileArgument(video)}, look, cancel);
    if (probe.child.end == platform::ChildEnd::Cancelled) {
        report.error = pack::CancelledError();
        report.message = pack::UserMessage(report.error.kind);
        return report;
    }
    // A header that could not be read gives 0: the caps of a long film, and the sync's own error.
    const std::int64_t lengthMs = std::strtoll(probe.child.output.c_str(), nullptr, 10);
    PackToolRun run = tool;
    run.caps = SyncCaps(lengthMs);
    const auto onLine = [&](platform::ChildStream stream, std::string_view line) {
        std::int64_t at = 0;
        std::int64_t length = 0;
        if (stream == platform::ChildStream::Error && onProgress &&
            line.starts_with("{\"syncProgress\":") && pack::SyncProgressFromJson(line, at, length))
            onProgress(at, length);
    };
    // The same path serves as input and as --to, with --overwrite, so the subtitle is rewritten in
    // place.
    const std::string file = FileArgument(subtitle);
    const PackToolResult result = RunPackTool({"sync", "--json", "--progress-json", file,
                                               FileArgument(video), "--to", file, "--overwrite"},
                                              run, cancel, onLine);
    if (Answered(result.child) && pack::SyncReportFromJson(result.child.output, report))
        return report;
    // A child ended from outside may leave part files next to the subtitle; a bare file name means
    // the current folder.
    if (result.child.end != platform::ChildEnd::Exited)
        RemoveLeftPartsIn(subtitle.has_parent_path() ? subtitle.parent_path() : fs::path("."));
    report.error = result.error.ok()
                       ? pack::PackError{pack::PackErrorKind::Io,
                                         "varneth-pack's sync report could not be read"}
                       : result.error;
    // The user's words always follow the final error kind.
    report.message = pack::UserMessage(report.error.kind);
    return report;
}

}  // namespace varneth::pack
