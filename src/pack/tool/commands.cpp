/*
 * Carries out sniff, list and extract over the pack library, each parsing its own arguments and
 * returning the process's exit status. Extract either extracts the pack straight to a folder or
 * for one video, or, with --episodes, first plans the pack against a folder of videos and then
 * carries out that plan. Report prints what was written and left out, and --sync then moves the
 * timing of the written text subtitles to their videos. The interrupted flag, set by SIGINT or
 * SIGTERM, is both the extraction's cancel and SyncWritten's, and progressToParent changes how
 * Extract draws its progress.
 */
#include "commands.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "arguments.h"
#include "console.h"
#include "conversion_flags.h"
#include "episode_commands.h"
#include "pack/archive/pack_listing.h"
#include "pack/archive/sniff.h"
#include "pack/base/entry_id.h"
#include "pack/extract/extraction.h"
#include "pack/json/script_listing_json.h"
#include "pack/naming/printable_name.h"
#include "pack/subtitle/subtitle_kind.h"
#include "pack/system/files_by_name.h"
#include "pack/system/utf8_path.h"
#include "sync_command.h"

namespace varneth::pack::tool {

namespace {

// Stored by the signal handler and read through control.cancel while the extraction runs, and by
// SyncWritten afterwards; atomic so that a store made in the handler is seen by the running work.
std::atomic<bool> interrupted{false};

// Read only by Extract, when it sets up the progress callback: true draws progress even when
// standard error is no terminal, and ends each update with "\n".
bool progressToParent = false;

void OnInterrupt(int) {
    interrupted.store(true);
}

// The kind as sniff prints it; a compressed tar is named with its wrapper, such as "xz tar".
// kSubtitles is indexed by the numeric value of sniffed.subtitle, so its order has to follow that
// enum's.
std::string SniffedName(const Sniffed& sniffed) {
    static const char* const kSubtitles[] = {"", "srt", "ass", "vtt", "sub", "idx", "smi"};
    switch (sniffed.kind) {
        case FileKind::Zip:
            return "zip";
        case FileKind::SevenZip:
            return "7z";
        case FileKind::Rar4:
            return "rar4";
        case FileKind::Rar5:
            return "rar5";
        case FileKind::Tar:
            return "tar";
        case FileKind::Gzip:
            return sniffed.wrapsTar ? "gzip tar" : "gzip";
        case FileKind::Bzip2:
            return sniffed.wrapsTar ? "bzip2 tar" : "bzip2";
        case FileKind::Xz:
            return sniffed.wrapsTar ? "xz tar" : "xz";
        case FileKind::Subtitle:
            return std::string("subtitle ") + kSubtitles[int(sniffed.subtitle)];
        case FileKind::WebPage:
            return "web page";
        case FileKind::Unknown:
            return "unknown";
    }
    // Reached only for a value outside the enumerators, since every case of the switch returns.
    return "unknown";
}

// The files written on standard output, notes and entries left out on standard error; the
// status says whether the run was whole.
int Report(const ExtractResult& result) {
    // One written path per line on standard output, so that a script reads the files made from
    // standard output alone while every note goes to standard error.
    for (const WrittenFile& file : result.written) {
        std::printf("%s\n", Utf8FromPath(file.file).c_str());
        for (const FileNote note : file.notes) {
            std::fprintf(stderr, "varneth-pack: note: %s: %s\n", Utf8FromPath(file.file).c_str(),
                         std::string(NoteText(note)).c_str());
        }
        for (const std::string& remark : file.remarks) {
            std::fprintf(stderr, "varneth-pack: note: %s: %s\n", Utf8FromPath(file.file).c_str(),
                         remark.c_str());
        }
    }
    // The detail is added after ": " only when it is not empty.
    for (const SkippedEntry& skipped : result.skipped) {
        std::fprintf(stderr, "varneth-pack: skipped %s: %s%s%s\n",
                     PrintableName(skipped.entry).c_str(),
                     std::string(UserMessage(skipped.why)).c_str(),
                     skipped.detail.empty() ? "" : ": ", skipped.detail.c_str());
    }
    // An error that ended the run decides the status before any entry left out does.
    if (!result.error.ok()) {
        return Fail(result.error);
    }
    // Written in part: the status of the first entry left out, so that a script never takes an
    // incomplete extraction for a whole one.
    return result.complete() ? 0 : ExitStatus(result.skipped.front().why);
}

// Looked up on the path converted from UTF-8, the form every argument is in.
bool Exists(const std::string& file) {
    return pack::native::LookAtFile(PathFromUtf8(file)).exists;
}

}  // namespace

// Has effect only when called before Extract, which reads the flag as it installs its progress
// callback.
void SendProgressToParent() {
    progressToParent = true;
}

int Sniff(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args, {}, {});
    if (!parsed.error.empty()) {
        return Usage(parsed.error);
    }
    // Checked first, so that a missing file ends with the NotFound status instead of a kind being
    // printed.
    if (!Exists(*parsed.file)) {
        return Fail({PackErrorKind::NotFound, "no such file: " + *parsed.file});
    }
    std::printf("%s\n", SniffedName(SniffFile(PathFromUtf8(*parsed.file))).c_str());
    return 0;
}

int List(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args, {"--names-encoding"}, {"--json"});
    if (!parsed.error.empty()) {
        return Usage(parsed.error);
    }
    ListOptions options;
    if (auto name = parsed.value("--names-encoding");
        name && !ParseNamesEncoding(*name, options.names)) {
        return Usage("unknown names encoding " + *name);
    }
    const PackListing listing = ListPack(PathFromUtf8(*parsed.file), options);
    if (parsed.has("--json")) {
        const std::string out = ListingForScripts(listing);
        std::fputs(out.c_str(), stdout);
    } else {
        for (const PackEntry& e : listing.entries) {
            // A text row: the size right-aligned in 12 columns, the kind in 6, "*" for an
            // encrypted entry or a space, then the printable name.
            std::printf("%12llu  %-6s%s %s\n", static_cast<unsigned long long>(e.size),
                        std::string(EntryKindName(e.kind)).c_str(), e.encrypted ? "*" : " ",
                        PrintableName(e.path).c_str());
        }
    }
    // A nested pack that could not be read is named; the listing went on after it.
    for (const PackEntry& e : listing.entries) {
        if (!e.error.ok()) {
            std::fprintf(stderr, "varneth-pack: cannot read %s: %s\n",
                         PrintableName(e.path).c_str(), e.error.detail.c_str());
        }
    }
    // Taken after every entry and every unreadable nested pack has been printed, so the output
    // comes out even for a pack that is not whole.
    const PackError problem = listing.FirstProblem();
    return problem.ok() ? 0 : Fail(problem);
}

int Extract(const std::vector<std::string>& args) {
    // The conversion flags and extract's own options that take a value; --entry and --id may be
    // given more than once.
    std::vector<std::string_view> withValue = ConversionFlags();
    for (std::string_view name :
         {"--to", "--entry", "--id", "--for-video", "--episodes", "--names-encoding"}) {
        withValue.push_back(name);
    }
    const Parsed parsed = Parse(args, withValue, {"--keep-folders", "--overwrite", "--sync"});
    if (!parsed.error.empty()) {
        return Usage(parsed.error);
    }
    ExtractOptions options;
    options.targetFolder = PathFromUtf8(parsed.value("--to").value_or(""));
    options.forVideo = PathFromUtf8(parsed.value("--for-video").value_or(""));
    const std::string episodes = parsed.value("--episodes").value_or("");
    const int targets = int(!options.targetFolder.empty()) + int(!options.forVideo.empty()) +
                        int(!episodes.empty());
    // Exactly one target is allowed: --to out with --episodes shows gives targets 2 and the usage
    // message, as none given gives 0.
    if (targets != 1) {
        return Usage("extract needs one of --to DIR, --for-video VIDEO, --episodes FOLDER");
    }
    // Walked over every option, not value(), so that each repeated --entry or --id adds one; a bad
    // id ends with usage before anything is read.
    for (const auto& [key, value] : parsed.options) {
        if (key == "--entry") {
            options.entries.push_back(value);
        } else if (key == "--id") {
            const std::optional<EntryId> id = ParseEntryId(value);
            if (!id) {
                return Usage("bad entry id " + value + " (as list --json gives it: 3/0)");
            }
            options.ids.push_back(*id);
        }
    }
    if (parsed.has("--sync") && options.forVideo.empty() && episodes.empty()) {
        return Usage("--sync needs --for-video VIDEO or --episodes FOLDER");
    }
    if (!episodes.empty() && (!options.entries.empty() || !options.ids.empty())) {
        return Usage("--episodes takes every subtitle of the pack: no --entry or --id");
    }
    if (std::string error; !ReadConversion(parsed, options, error)) {
        return Usage(error);
    }
    if (auto v = parsed.value("--names-encoding"); v && !ParseNamesEncoding(*v, options.names)) {
        return Usage("unknown names encoding " + *v);
    }
    options.keepFolders = parsed.has("--keep-folders");
    options.overwrite = parsed.has("--overwrite");
    // Installed only once the arguments are checked: from here an interrupt cancels the extraction
    // through control.cancel instead of ending the process.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    ExtractControl control;
    control.cancel = &interrupted;
    const bool terminal = ErrorsGoToATerminal() || progressToParent;
    const char* const lineEnd = progressToParent ? "\n" : "";
    if (terminal) {
        // "\r\033[K" returns to the line's start and clears it, so on a terminal each update
        // overwrites the last; for a parent lineEnd is "\n", and each update is a line of its own.
        control.progress = [lineEnd](const ExtractProgress& p) {
            std::fprintf(stderr, "\r\033[K%d files, %.1f MB: %s%s", p.filesWritten,
                         double(p.bytesWritten) / (1 << 20), PrintableName(p.currentEntry).c_str(),
                         lineEnd);
        };
    }
    ExtractResult result;
    // Filled only in the --episodes case, from the plan's pairs, and read only by --sync to find
    // each written file's video.
    std::map<std::string, std::filesystem::path> videoOf;  // by the entry's id, when paired
    if (episodes.empty()) {
        result = ExtractPack(PathFromUtf8(*parsed.file), options, control);
    } else {
        // The cancel flag goes to the planning too, so an interrupt while the pack is listed or
        // its languages guessed ends the command with the planning's error.
        const FolderPlan planned = PlanForFolder(*parsed.file, episodes, options, control.cancel);
        if (!planned.error.ok()) {
            return Fail(planned.error);
        }
        for (const EpisodePair& pair : planned.planned.match.pairs)
            videoOf[pair.entry] = pair.video.path;
        result = ExtractByPlan(planned.planned.plan, control);
    }
    if (terminal) {
        // The progress line is cleared before Report prints, so that no message starts after a
        // half-drawn update.
        std::fprintf(stderr, "\r\033[K%s", lineEnd);
    }
    const int status = Report(result);
    // Subtitles left out (a special, a missing episode) do not keep the written ones from their
    // videos; an error that ended the run does.
    if (!parsed.has("--sync") || !result.error.ok()) {
        return status;
    }
    std::vector<SubtitleForVideo> toSync;
    // Only text subtitles are synced: one noted NotText, or whose name IsConvertibleName rejects,
    // is passed over. With --for-video every such file goes to that video; with --episodes only
    // the ones whose id was paired.
    for (const WrittenFile& file : result.written) {
        const bool text = std::find(file.notes.begin(), file.notes.end(), FileNote::NotText) ==
                              file.notes.end() &&
                          IsConvertibleName(Utf8FromPath(file.file.filename()));
        if (!text) {
            continue;  // a bitmap subtitle or an index has no lines to move
        }
        if (!options.forVideo.empty()) {
            toSync.push_back({file.file, options.forVideo});
        } else if (const auto paired = videoOf.find(ToString(file.id)); paired != videoOf.end()) {
            toSync.push_back({file.file, paired->second});
        }
    }
    if (toSync.empty()) {
        std::fprintf(stderr, "varneth-pack: --sync: no subtitle was named for a video\n");
        // The extraction's own failure status wins over the refused sync.
        return status != 0 ? status : kSyncRefusedStatus;
    }
    const int synced = SyncWritten(toSync, &interrupted);
    // The sync's status counts only when Report gave 0, so a partial extraction never reads as
    // success because its syncing did.
    return status != 0 ? status : synced;
}

}  // namespace varneth::pack::tool
