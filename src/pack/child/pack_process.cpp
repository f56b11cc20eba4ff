#include "pack/child/pack_process.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace varneth::pack {
namespace {

using pack::PackError;
using pack::PackErrorKind;
using Json = nlohmann::json;

#ifdef _WIN32
constexpr std::string_view kToolName = "varneth-pack.exe";
#else
constexpr std::string_view kToolName = "varneth-pack";
#endif

constexpr std::string_view kToolPrefix = "varneth-pack: ";

// The tool's last message line, for the detail: "varneth-pack: <message>: <why>".
std::string LastLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    const std::size_t start = text.rfind('\n');
    std::string_view line = start == std::string_view::npos ? text : text.substr(start + 1);
    constexpr std::size_t kLongest = 512;
    return std::string(line.substr(0, kLongest));
}

std::string Describe(const platform::ChildResult& child) {
    char figures[96];
    std::snprintf(figures, sizeof figures, " after %.1f s, %.1f s of CPU, %llu MB at most",
                  child.wallSeconds, child.cpuSeconds,
                  static_cast<unsigned long long>(child.peakMemoryBytes >> 20));
    std::string out =
        "the pack reader was ended: " + std::string(platform::ChildEndName(child.end));
    if (child.end == platform::ChildEnd::Signalled) {
        out += " " + std::to_string(child.signal);
    }
    return out + figures;
}

std::string StringOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool BoolOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::uint64_t SizeOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_unsigned() ? it->get<std::uint64_t>() : 0;
}

// The loader's own ends of a program it could not load: a library of the tool's own missing or
// unfit. The tool has not run; the pack is not to blame.
bool LoaderFailed(const platform::ChildResult& child) {
#ifdef _WIN32
    constexpr unsigned kDllNotFound = 0xC0000135u, kEntryPointNotFound = 0xC0000139u,
                       kBadImage = 0xC000007Bu;
    const auto code = static_cast<unsigned>(child.signal);
    return child.end == platform::ChildEnd::Signalled &&
           (code == kDllNotFound || code == kEntryPointNotFound || code == kBadImage);
#else
    // The dynamic loader's status when a library is missing; the tool never exits with it.
    return child.end == platform::ChildEnd::Exited && child.exitStatus == 127 &&
           !LastLine(child.errorTail).starts_with(kToolPrefix);
#endif
}

bool FileExists(const std::string& utf8) {
    std::error_code error;
    const std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
    return std::filesystem::exists(path, error);
}

}  // namespace

PackError ErrorOfToolRun(const platform::ChildResult& child) {
    if (LoaderFailed(child)) {
        return {PackErrorKind::ReaderBroken,
                "varneth-pack could not be loaded: " + LastLine(child.errorTail)};
    }
    switch (child.end) {
        case platform::ChildEnd::Exited: {
            if (child.exitStatus == 0) {
                return {};
            }
            // The tool says why it fails on its last line. Without that line, something inside
            // ended it: libarchive exits the process itself when memory runs out at some places.
            std::string last = LastLine(child.errorTail);
            if (!last.starts_with(kToolPrefix)) {
                return {PackErrorKind::TooCostly, "the pack reader ended with status " +
                                                      std::to_string(child.exitStatus) +
                                                      " without saying why: " + last};
            }
            return {KindOfExitStatus(child.exitStatus), std::move(last)};
        }
        case platform::ChildEnd::NotStarted:
            return {PackErrorKind::Io, child.startError};
        case platform::ChildEnd::Cancelled:
            return {PackErrorKind::Cancelled, "cancelled"};
        case platform::ChildEnd::Signalled:  // a crash inside the reading library is the pack's
                                             // doing too
        case platform::ChildEnd::MemoryCap:
        case platform::ChildEnd::CpuTimeCap:
        case platform::ChildEnd::WallTimeCap:
        case platform::ChildEnd::OutputCap:
            return {PackErrorKind::TooCostly, Describe(child)};
    }
    return {PackErrorKind::Io, "unknown end of the pack reader"};
}

PackToolResult RunPackTool(const std::vector<std::string>& arguments, const PackToolRun& run,
                           const platform::ChildCancel* cancel,
                           const platform::ChildLineSink& onLine) {
    platform::ChildOptions options;
    options.program = run.tool.empty() ? platform::ProgramBesideThisOne(kToolName) : run.tool;
    // The tool would otherwise cap itself in a child of its own: these caps are already its caps.
    options.arguments = {"--no-limits"};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.caps = run.caps;
    PackToolResult out;
    out.child = platform::RunChild(options, cancel, onLine);
    out.error = ErrorOfToolRun(out.child);
    // A tool the system would not run is not the pack's fault: the user is told which it is,
    // missing or there but not runnable (not a program, no right to run it).
    if (out.child.end == platform::ChildEnd::NotStarted &&
        out.child.startError.starts_with("cannot run ")) {
        out.error.kind = options.program.empty() || !FileExists(options.program)
                             ? PackErrorKind::ReaderMissing
                             : PackErrorKind::ReaderBroken;
    }
    return out;
}

bool ParsePackToolListing(std::string_view json, PackToolListing& out) {
    // No exceptions: a broken answer is a parse result, not a throw.
    const Json document = Json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return false;
    }
    const auto entries = document.find("entries");
    if (entries == document.end() || !entries->is_array()) {
        return false;
    }
    out.namesEncoding = StringOf(document, "namesEncoding");
    out.entries.reserve(entries->size());
    for (const Json& item : *entries) {
        if (!item.is_object()) {
            return false;
        }
        PackToolEntry entry;
        entry.path = StringOf(item, "path");
        entry.size = SizeOf(item, "size");
        entry.encrypted = BoolOf(item, "encrypted");
        entry.subtitle = BoolOf(item, "subtitle");
        entry.nestedPack = BoolOf(item, "nestedPack");
        entry.kind = StringOf(item, "kind");
        entry.namesEncoding = StringOf(item, "namesEncoding");
        out.entries.push_back(std::move(entry));
    }
    return true;
}

PackToolListing ListPackInChild(const std::string& pack, const PackToolRun& run,
                                const platform::ChildCancel* cancel,
                                std::string_view namesEncoding) {
    // A pack named like an option would be taken for one.
    const std::string file = pack.starts_with('-') ? "./" + pack : pack;
    const PackToolResult result = RunPackTool(
        {"list", "--json", "--names-encoding", std::string(namesEncoding), file}, run, cancel);
    PackToolListing listing;
    listing.error = result.error;
    // The tool prints what it listed also when it then fails; only a run that got that far
    // has an answer worth reading.
    const bool answered =
        result.child.end == platform::ChildEnd::Exited && !result.child.output.empty();
    if (answered && !ParsePackToolListing(result.child.output, listing)) {
        listing.entries.clear();
        if (listing.error.ok()) {
            listing.error = {PackErrorKind::Io, "varneth-pack's listing could not be read"};
        }
    }
    return listing;
}

}  // namespace varneth::pack
