#include "pack/child/child_extraction_record.h"

#include <set>

#include "pack/json/plan_json.h"
#include "pack/naming/part_name.h"
#include "pack/system/files_by_name.h"
#include "pack/system/folder_listing.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

namespace fs = std::filesystem;

// Names compared as UTF-8: a name the ANSI code page cannot hold, or one holding a lone
// surrogate, must not end the comparison.
std::string Utf8(const fs::path& path) {
    return pack::Utf8FromPath(path);
}

std::set<fs::path> FoldersOf(const pack::ExtractionPlan& plan) {
    std::set<fs::path> folders;
    for (const pack::PlannedEntry& entry : plan.entries) {
        if (entry.leftOut.ok())
            folders.insert(entry.target.parent_path());
    }
    return folders;
}

// Regular files only, never through a link: the folders are the user's, their contents anyone's.
// The pack library's listing and file calls: a folder past 260 characters is read on Windows too.
template <typename Visit>
void ForEachFile(const fs::path& folder, Visit visit) {
    pack::FolderListing listing;
    if (listing.Open(folder) != pack::FolderState::Folder)
        return;
    fs::path name;
    bool regularFile = false;
    while (listing.Next(name, regularFile)) {
        if (!regularFile)
            continue;
        const fs::path file = folder / name;
        const pack::native::FileFacts facts = pack::native::LookAtFile(file);
        if (facts.regular && !facts.link)
            visit(file, facts);
    }
}

// A child ended from outside could not remove the file it was writing: the folders the plan
// writes into lose their temporary files, and nothing else.
void RemoveLeftParts(const pack::ExtractionPlan& plan) {
    for (const fs::path& folder : FoldersOf(plan))
        RemoveLeftPartsIn(folder);
}

}  // namespace

void RemoveLeftPartsIn(const fs::path& folder) {
    ForEachFile(folder, [](const fs::path& file, const pack::native::FileFacts&) {
        if (IsPartName(Utf8(file.filename())))
            pack::native::RemoveFile(file);
    });
}

ChildExtractionRecord::ChildExtractionRecord(const pack::ExtractionPlan& plan) : plan_(plan) {
    for (const fs::path& folder : FoldersOf(plan)) {
        ForEachFile(folder, [this](const fs::path& file, const pack::native::FileFacts& facts) {
            before_.emplace(file, Seen{facts.size, facts.modified});
        });
    }
}

bool ChildExtractionRecord::Take(std::string_view line) {
    pack::WrittenFile file;
    if (line.starts_with("{\"written\":") && pack::FileWrittenFromJson(line, file)) {
        if (underWay_ == file.id) {
            underWay_.reset();
            underWayEntry_.clear();
        }
        written_.push_back(std::move(file));
        return true;
    }
    pack::EntryId id;
    std::string entry;
    if (line.starts_with("{\"begun\":") && pack::EntryBegunFromJson(line, id, entry)) {
        underWay_ = std::move(id);
        underWayEntry_ = std::move(entry);
        return true;
    }
    return false;
}

std::vector<pack::WrittenFile> ChildExtractionRecord::Settle() {
    RemoveLeftParts(plan_);
    if (!underWay_)
        return written_;
    const pack::PlannedEntry* planned = nullptr;
    for (const pack::PlannedEntry& entry : plan_.entries) {
        if (entry.id == *underWay_ && entry.leftOut.ok())
            planned = &entry;
    }
    if (planned == nullptr)
        return written_;
    std::set<fs::path> reported;
    for (const pack::WrittenFile& file : written_)
        reported.insert(file.file);
    // Its file keeps the target's stem: the target itself, "stem (2).ext", or the stem with the
    // entry's own extension.
    const std::string stem = Utf8(planned->target.stem());
    std::optional<fs::path> found;
    ForEachFile(planned->target.parent_path(),
                [&](const fs::path& file, const pack::native::FileFacts& facts) {
                    const auto was = before_.find(file);
                    const bool changed =
                        was == before_.end() || was->second != Seen{facts.size, facts.modified};
                    const std::string fileStem = Utf8(file.stem());
                    if (changed && !found && reported.count(file) == 0 &&
                        (fileStem == stem || fileStem.starts_with(stem + " ("))) {
                        found = file;
                    }
                });
    if (found) {
        written_.push_back({planned->entry, *found, planned->id, {}, {}});
        underWay_.reset();
        underWayEntry_.clear();
    }
    return written_;
}

}  // namespace varneth::pack
