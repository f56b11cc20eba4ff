#include "commands.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "json_writer.h"
#include "pack/entry_id.h"
#include "pack/extraction.h"
#include "pack/pack_listing.h"
#include "pack/sniff.h"

namespace varneth::pack::tool {
namespace {

std::atomic<bool> interrupted{false};

void OnInterrupt(int) {
    interrupted.store(true);
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "varneth-pack: %s (see varneth-pack --help)\n", message.c_str());
    return kUsageStatus;
}

int Fail(const PackError& error) {
    std::fprintf(stderr, "varneth-pack: %s: %s\n", std::string(UserMessage(error.kind)).c_str(),
                 error.detail.c_str());
    return ExitStatus(error.kind);
}

// Options of one command: flags, options with a value (repeatable), and one file.
struct Parsed {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> flags;
    std::optional<std::string> file;
    std::string error;

    [[nodiscard]] bool has(std::string_view flag) const {
        return std::find(flags.begin(), flags.end(), flag) != flags.end();
    }
    [[nodiscard]] std::optional<std::string> value(std::string_view name) const {
        std::optional<std::string> last;
        for (const auto& [key, value] : options) {
            if (key == name) {
                last = value;
            }
        }
        return last;
    }
};

Parsed Parse(const std::vector<std::string>& args, const std::vector<std::string_view>& withValue,
             const std::vector<std::string_view>& flags) {
    Parsed out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (std::find(withValue.begin(), withValue.end(), arg) != withValue.end()) {
            if (i + 1 >= args.size()) {
                out.error = arg + " needs a value";
                return out;
            }
            out.options.emplace_back(arg, args[++i]);
        } else if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            out.flags.push_back(arg);
        } else if (arg.starts_with("--")) {
            out.error = "unknown option " + arg;
            return out;
        } else if (out.file) {
            out.error = "more than one file given";
            return out;
        } else {
            out.file = arg;
        }
    }
    if (!out.file) {
        out.error = "no file given";
    }
    return out;
}

std::string_view KindName(EntryKind kind) {
    switch (kind) {
        case EntryKind::File:
            return "file";
        case EntryKind::Folder:
            return "folder";
        case EntryKind::Link:
            return "link";
        case EntryKind::Other:
            return "other";
    }
    return "other";
}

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
    return "unknown";
}

// Names from a pack shown on a terminal: a control character could move the cursor or worse.
std::string Printable(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            c = '?';
        }
    }
    return out;
}

bool Exists(const std::string& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

}  // namespace

int ExitStatus(PackErrorKind kind) {
    switch (kind) {
        case PackErrorKind::None:
            return 0;
        case PackErrorKind::Io:
            return 1;
        case PackErrorKind::Encrypted:
            return 3;
        case PackErrorKind::Damaged:
            return 4;
        case PackErrorKind::Unsupported:
            return 5;
        case PackErrorKind::LimitReached:
            return 6;
        case PackErrorKind::DiskFull:
            return 7;
        case PackErrorKind::NoPermission:
            return 8;
        case PackErrorKind::Cancelled:
            return 9;
        case PackErrorKind::NotFound:
            return 10;
        case PackErrorKind::TooCostly:
            return 11;
    }
    return 1;
}

int Sniff(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(args, {}, {});
    if (!parsed.error.empty()) {
        return Usage(parsed.error);
    }
    if (!Exists(*parsed.file)) {
        return Fail({PackErrorKind::NotFound, "no such file: " + *parsed.file});
    }
    std::printf("%s\n", SniffedName(SniffFile(*parsed.file)).c_str());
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
    const PackListing listing = ListPack(*parsed.file, options);
    if (parsed.has("--json")) {
        std::string out =
            "{\"namesEncoding\":" + JsonString(NamesEncodingName(listing.namesEncoding)) +
            ",\"entries\":[";
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            const PackEntry& e = listing.entries[i];
            out += (i ? ",\n" : "\n");
            out += "{\"path\":" + JsonString(e.path) + ",\"id\":" + JsonString(ToString(e.id)) +
                   ",\"size\":" + std::to_string(e.size) +
                   ",\"encrypted\":" + (e.encrypted ? "true" : "false") +
                   ",\"subtitle\":" + (e.subtitle ? "true" : "false") +
                   ",\"kind\":" + JsonString(KindName(e.kind)) +
                   ",\"nestedPack\":" + (e.nestedPack ? "true" : "false") +
                   ",\"namesEncoding\":" + JsonString(NamesEncodingName(e.namesEncoding));
            if (!e.error.ok()) {
                out += ",\"error\":" + JsonString(e.error.detail);
            }
            out += "}";
        }
        out += "\n]}\n";
        std::fputs(out.c_str(), stdout);
    } else {
        for (const PackEntry& e : listing.entries) {
            std::printf("%12llu  %-6s%s %s\n", static_cast<unsigned long long>(e.size),
                        std::string(KindName(e.kind)).c_str(), e.encrypted ? "*" : " ",
                        Printable(e.path).c_str());
        }
    }
    // A nested pack that could not be read is named; the listing went on after it.
    for (const PackEntry& e : listing.entries) {
        if (!e.error.ok()) {
            std::fprintf(stderr, "varneth-pack: cannot read %s: %s\n", Printable(e.path).c_str(),
                         e.error.detail.c_str());
        }
    }
    const PackError problem = listing.FirstProblem();
    return problem.ok() ? 0 : Fail(problem);
}

int Extract(const std::vector<std::string>& args) {
    const Parsed parsed = Parse(
        args,
        {"--to", "--entry", "--id", "--encoding", "--script", "--for-video", "--names-encoding"},
        {"--keep-folders", "--overwrite"});
    if (!parsed.error.empty()) {
        return Usage(parsed.error);
    }
    ExtractOptions options;
    options.targetFolder = parsed.value("--to").value_or("");
    options.forVideo = parsed.value("--for-video").value_or("");
    if (options.targetFolder.empty() && options.forVideo.empty()) {
        return Usage("extract needs --to DIR or --for-video VIDEO");
    }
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
    if (auto v = parsed.value("--encoding");
        v && !ParseTargetEncoding(*v, options.recode.encoding)) {
        return Usage("unknown encoding " + *v);
    }
    if (auto v = parsed.value("--script"); v && !ParseScriptChange(*v, options.recode.script)) {
        return Usage("unknown script " + *v);
    }
    if (auto v = parsed.value("--names-encoding"); v && !ParseNamesEncoding(*v, options.names)) {
        return Usage("unknown names encoding " + *v);
    }
    options.keepFolders = parsed.has("--keep-folders");
    options.overwrite = parsed.has("--overwrite");
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    ExtractControl control;
    control.cancel = &interrupted;
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (terminal) {
        control.progress = [](const ExtractProgress& p) {
            std::fprintf(stderr, "\r\033[K%d files, %.1f MB: %s", p.filesWritten,
                         double(p.bytesWritten) / (1 << 20), Printable(p.currentEntry).c_str());
        };
    }
    const ExtractResult result = ExtractPack(*parsed.file, options, control);
    if (terminal) {
        std::fputs("\r\033[K", stderr);
    }
    for (const WrittenFile& file : result.written) {
        std::printf("%s\n", file.file.c_str());
        for (const FileNote note : file.notes) {
            std::fprintf(stderr, "varneth-pack: note: %s: %s\n", file.file.c_str(),
                         std::string(NoteText(note)).c_str());
        }
    }
    for (const SkippedEntry& skipped : result.skipped) {
        std::fprintf(stderr, "varneth-pack: skipped %s: %s\n", Printable(skipped.entry).c_str(),
                     std::string(UserMessage(skipped.why)).c_str());
    }
    if (!result.error.ok()) {
        return Fail(result.error);
    }
    // Written in part: the status of the first entry left out, so that a script never takes an
    // incomplete extraction for a whole one.
    return result.complete() ? 0 : ExitStatus(result.skipped.front().why);
}

}  // namespace varneth::pack::tool
