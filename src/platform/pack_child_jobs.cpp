#include "platform/pack_child_jobs.h"

#include <cstdio>
#include <random>
#include <set>
#include <system_error>

#include "pack/listing_json.h"
#include "pack/plan_json.h"

namespace varneth::platform {
namespace {

namespace fs = std::filesystem;

// A pack named like an option would be taken for one.
std::string FileArgument(const fs::path& file) {
    const std::u8string text = file.u8string();
    const std::string out(text.begin(), text.end());
    return out.starts_with('-') ? "./" + out : out;
}

bool Answered(const ChildResult& child) {
    return child.end == ChildEnd::Exited && !child.output.empty();
}

// The plan handed to the child: a new file of its own in the temporary folder, removed when
// the run is over.
class PlanFile {
  public:
    explicit PlanFile(const std::string& text) {
        std::random_device random;
        std::error_code ec;
        const fs::path folder = fs::temp_directory_path(ec);
        for (int attempt = 0; attempt < 8 && path_.empty() && !ec; ++attempt) {
            const fs::path candidate =
                folder / ("varneth-plan-" + std::to_string(random()) + ".json");
            // "x": never an existing file, nor one a link points to.
            std::FILE* file = std::fopen(candidate.string().c_str(), "wbx");
            if (!file)
                continue;
            const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
            if (std::fclose(file) == 0 && written)
                path_ = candidate;
            else
                fs::remove(candidate, ec);
        }
    }
    ~PlanFile() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove(path_, ec);
    }
    PlanFile(const PlanFile&) = delete;
    PlanFile& operator=(const PlanFile&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// ".varneth-" + 8 letters or digits + ".part": the temporary name of a file being extracted.
bool IsPartName(const std::string& name) {
    constexpr std::string_view kStart = ".varneth-", kEnd = ".part";
    return name.size() == kStart.size() + 8 + kEnd.size() && name.starts_with(kStart) &&
           name.ends_with(kEnd);
}

// A child ended from outside (a cancel, a cap) could not remove the file it was writing: the
// folders the plan writes into lose their temporary files, and nothing else.
void RemoveLeftParts(const pack::ExtractionPlan& plan) {
    std::set<fs::path> folders;
    for (const pack::PlannedEntry& entry : plan.entries) {
        if (entry.leftOut.ok())
            folders.insert(entry.target.parent_path());
    }
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code kind;
            if (IsPartName(it->path().filename().string()) && it->is_regular_file(kind) &&
                !it->is_symlink(kind)) {
                fs::remove(it->path(), kind);
            }
        }
    }
}

}  // namespace

PackIndex IndexPackInChild(const fs::path& pack, const PackToolRun& run,
                           const ChildCancel* cancel) {
    const PackToolResult result = RunPackTool({"languages", FileArgument(pack)}, run, cancel);
    PackIndex index;
    // The tool prints the index also when the listing failed part way: its error is the truth.
    if (Answered(result.child) &&
        pack::IndexFromJson(result.child.output, index.listing, index.languages)) {
        return index;
    }
    index.listing.error =
        result.error.ok()
            ? pack::PackError{pack::PackErrorKind::Io, "varneth-pack's index could not be read"}
            : result.error;
    return index;
}

pack::EntryBytes ReadEntryInChild(const fs::path& pack, const pack::EntryId& id,
                                  std::uint64_t maxBytes, const PackToolRun& run,
                                  const ChildCancel* cancel) {
    PackToolRun capped = run;
    capped.caps.maxOutputBytes = maxBytes + 1;  // a tool that wrote more than asked is ended
    bool truncated = false;
    const auto onLine = [&truncated](ChildStream stream, std::string_view line) {
        if (stream == ChildStream::Error && line.starts_with("{\"read\":"))
            truncated = line.find("\"truncated\":true") != std::string_view::npos;
    };
    PackToolResult result = RunPackTool({"read", FileArgument(pack), "--id", pack::ToString(id),
                                         "--max-bytes", std::to_string(maxBytes)},
                                        capped, cancel, onLine);
    pack::EntryBytes entry;
    entry.error = result.error;
    if (entry.error.ok()) {
        entry.bytes = std::move(result.child.output);
        entry.truncated = truncated;
    }
    return entry;
}

pack::ExtractResult ExtractInChild(
    const pack::ExtractionPlan& plan, const PackToolRun& run, const ChildCancel* cancel,
    const std::function<void(const pack::ExtractProgress&)>& onProgress) {
    pack::ExtractResult out;
    const PlanFile file(pack::PlanToJson(plan));
    if (file.path().empty()) {
        out.error = {pack::PackErrorKind::Io, "cannot write the extraction plan"};
        return out;
    }
    const auto onLine = [&onProgress](ChildStream stream, std::string_view line) {
        pack::ExtractProgress progress;
        if (onProgress && stream == ChildStream::Error && line.starts_with("{\"progress\":") &&
            pack::ProgressFromJson(line, progress)) {
            onProgress(progress);
        }
    };
    const PackToolResult result = RunPackTool(
        {"run-plan", FileArgument(file.path()), "--progress-json"}, run, cancel, onLine);
    if (Answered(result.child) && pack::ResultFromJson(result.child.output, out))
        return out;
    RemoveLeftParts(plan);
    out.error = result.error.ok() ? pack::PackError{pack::PackErrorKind::Io,
                                                    "varneth-pack's result could not be read"}
                                  : result.error;
    return out;
}

}  // namespace varneth::platform
