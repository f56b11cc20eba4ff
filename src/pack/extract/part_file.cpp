/*
 * Writes one extracted file under a temporary name inside an open folder handle, and at Commit
 * renames it to its final name, or to a numbered free name when that one is taken. Create opens
 * the destination folder through TargetFolder and retries temporary names until one is new. Write
 * appends bytes. Commit finishes the file, finds the destination folder relative to the target,
 * and walks the candidate names given by FreeNames. FreeNames is shared by the files of one run:
 * it keeps, by case-folded key, the names already written and the next number to try for each
 * wanted name. The calls go Create, then Write any number of times, then Commit; the destructor
 * discards the temporary file if Commit never renamed it.
 */
#include "pack/extract/part_file.h"

#include <algorithm>
#include <climits>

#include "pack/naming/name_case.h"
#include "pack/naming/part_name.h"
#include "pack/system/system_error.h"
#include "pack/system/utf8_path.h"
#include "text/utf8_cut.h"

namespace varneth::pack {

namespace {

// Compares two relative folder paths after lexical normalisation, with "." and the empty path both
// meaning the target folder itself: "a/./b" matches "a/b", and "." matches "".
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto normal = [](const std::filesystem::path& p) {
        const std::filesystem::path n = p.lexically_normal();
        return n == "." ? std::filesystem::path() : n;
    };
    return normal(a) == normal(b);
}

}  // namespace

int FreeNames::FirstToTry(const std::filesystem::path& wanted) const {
    const auto found = next_.find(FoldedPathKey(wanted));
    // A wanted name never recorded starts at 1, which NumberedName maps to the name itself.
    return found == next_.end() ? 1 : found->second;
}

bool FreeNames::Written(const std::filesystem::path& file) const {
    return written_.count(FoldedPathKey(file)) != 0;
}

void FreeNames::Record(const std::filesystem::path& wanted, int n,
                       const std::filesystem::path& file) {
    // The next try resumes after n: once "x.srt" got n = 3 ("x (3).srt"), the next entry wanting
    // "x.srt" starts at 4. The written name is kept as well, so a different wanted name that
    // numbers to the same candidate skips it.
    next_[FoldedPathKey(wanted)] = n + 1;
    written_.insert(FoldedPathKey(file));
}

PartFile::~PartFile() {
    // A non-empty temporary name means no rename happened, so the file is removed through the held
    // folder; after a rename only the handle is closed.
    if (!tempName_.empty()) {
        native::Discard(file_, folder_->handle(), tempName_);
    } else {
        native::Close(file_);
    }
}

PackError PartFile::Create(TargetFolder& target, const std::filesystem::path& relativeFolder) {
    target_ = &target;
    relativeFolder_ = relativeFolder;
    if (PackError e = target.OpenFolder(relativeFolder, folder_); !e.ok()) {
        return e;
    }
    std::error_code ec;
    bool reopened = false;
    // Up to 100 temporary names are tried: an existing name or an interrupted call leads to
    // another try, and any other error ends the loop and is reported.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path name = NewPartName();
        ec = native::CreateNewFile(folder_->handle(), name, file_);
        if (!ec) {
            tempName_ = std::move(name);
            return {};
        }
        if (ec == std::errc::no_such_file_or_directory && !reopened) {
            // The held folder was removed during the run: it is made again, once.
            reopened = true;
            // Forget drops the held handle for this folder and those below it, so OpenFolder walks
            // down from the root again and recreates the missing parts; reopened limits this to
            // once per Create.
            target.Forget(relativeFolder);
            if (PackError e = target.OpenFolder(relativeFolder, folder_); !e.ok()) {
                return e;
            }
            continue;
        }
        if (ec != std::errc::file_exists && ec != std::errc::interrupted) {
            break;
        }
    }
    return ErrorFromSystem(
        ec, "cannot create a file in " + Utf8FromPath(target.path() / relativeFolder));
}

PackError PartFile::Write(std::string_view bytes) {
    if (const std::error_code ec = native::WriteAll(file_, bytes)) {
        return ErrorFromSystem(ec, "cannot write " + Utf8FromPath(tempName_));
    }
    return {};
}

std::filesystem::path NumberedName(const std::filesystem::path& wanted, int n,
                                   std::size_t keptLast) {
    // n = 1, or anything below it, gives the wanted path unchanged.
    if (n <= 1) {
        return wanted;
    }
    const std::string name = Utf8FromPath(wanted.filename());
    // keptLast counts only when it lies inside the name and starts at a dot: "film.chs.srt" with
    // keptLast 8 splits before ".chs.srt". Otherwise the last dot splits the stem from the
    // extension, and a dot at position 0, as in ".srt", is not an extension.
    const bool keeps =
        keptLast > 0 && keptLast < name.size() && name[name.size() - keptLast] == '.';
    const auto dot = keeps ? name.size() - keptLast : name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    // "a.srt" with n = 2 gives "a (2).srt"; "film.chs.srt" with keptLast 8 gives "film.2.chs.srt".
    const std::string number = keeps ? "." + std::to_string(n) : " (" + std::to_string(n) + ")";
    // The number must fit in a name of 255 bytes: the stem gives way, on a character boundary.
    const std::size_t room = 255 - std::min<std::size_t>(255, number.size() + extension.size());
    // If the number and extension alone take 255 bytes, room is 0 and the stem is emptied.
    stem.resize(text::Utf8CutPoint(stem, room));
    return wanted.parent_path() / PathFromUtf8(stem + number + extension);
}

PackError PartFile::Commit(const std::filesystem::path& wanted, bool overwrite, FreeNames& names,
                           std::filesystem::path& written, std::size_t keptLast) {
    // Refuses a Commit with no successful Create, and a second Commit after a rename has cleared
    // tempName_.
    if (!folder_ || tempName_.empty()) {
        return {PackErrorKind::Io, "no file was created to rename into " + Utf8FromPath(wanted)};
    }
    // The file is finished before it becomes visible under its final name.
    if (const std::error_code ec = native::FinishWriting(file_)) {
        return ErrorFromSystem(ec, "cannot finish " + Utf8FromPath(tempName_));
    }
    // The file lands in the folder it was written in, held open since; a name for another folder
    // of the target (beside a video) is reached the same way, never by its path.
    const std::filesystem::path relative =
        wanted.parent_path() == target_->path()
            ? std::filesystem::path()
            : wanted.parent_path().lexically_relative(target_->path());
    HeldFolder elsewhere;
    native::Handle destination = folder_->handle();
    if (!SameFolder(relative, relativeFolder_)) {
        // lexically_relative returns an empty path when no relative path from the target exists,
        // such as when the root differs; that case is refused as outside the folder.
        if (relative.empty() && !wanted.parent_path().empty()) {
            return {PackErrorKind::NoPermission, Utf8FromPath(wanted) + " is outside the folder"};
        }
        // The other folder is reached through the target's chain of held folders, and elsewhere
        // keeps its handle open until Commit returns.
        if (PackError e = target_->OpenFolder(relative, elsewhere); !e.ok()) {
            return e;
        }
        destination = elsewhere->handle();
    }
    // No upper limit but the entry limit: each entry takes at most one new number.
    for (int n = names.FirstToTry(wanted); n < INT_MAX; ++n) {
        const std::filesystem::path candidate = NumberedName(wanted, n, keptLast);
        // A name this run already wrote is skipped even when overwrite is true, so two entries
        // with one name never replace each other.
        if (names.Written(candidate)) {
            continue;
        }
        // If the name exists (file_exists), the next number is tried; any other error stops
        // Commit.
        const std::error_code ec = native::MoveIntoPlace(
            file_, folder_->handle(), tempName_, destination, candidate.filename(), overwrite);
        if (!ec) {
            // Clearing the temporary name stops the destructor from discarding the renamed file.
            tempName_.clear();
            names.Record(wanted, n, candidate);
            written = candidate;
            return {};
        }
        if (ec != std::errc::file_exists) {
            return ErrorFromSystem(ec, "cannot rename into " + Utf8FromPath(candidate));
        }
    }
    return {PackErrorKind::Io, "no free name for " + Utf8FromPath(wanted)};
}

}  // namespace varneth::pack
