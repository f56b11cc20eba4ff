/*
 * Holds the chosen folder open and walks a relative path one part at a time from a duplicate of
 * that handle, so that each part is opened below the folder already held rather than by a full
 * path. Each failure becomes a pack error naming the path reached so far.
 */
#include "pack/target_folder.h"

#include "pack/part_file.h"
#include "pack/utf8_path.h"

namespace varneth::pack {

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        // Closes the handle it held before taking the other's; the self check keeps a self-move
        // from closing the handle it would keep.
        native::Close(handle_);
        handle_ = other.handle_;
        other.handle_ = native::kNoHandle;
    }
    return *this;
}

PackError TargetFolder::Open() {
    if (root_.open()) {
        return {};
    }
    // The chosen folder's own path may pass through links: the user chose it as it is.
    native::Handle handle = native::kNoHandle;
    if (const std::error_code ec = native::OpenChosenFolder(path_, handle)) {
        return ErrorFromSystem(ec, "cannot open " + Utf8FromPath(path_));
    }
    root_ = FolderHandle(handle);
    return {};
}

PackError TargetFolder::OpenFolder(const std::filesystem::path& relative, FolderHandle& out) {
    if (PackError e = Open(); !e.ok()) {
        return e;
    }
    native::Handle handle = native::kNoHandle;
    // A duplicate, so closing `current` as the walk moves on never closes the held root.
    if (const std::error_code ec = native::Duplicate(root_.handle(), handle)) {
        return ErrorFromSystem(ec, "cannot open " + Utf8FromPath(path_));
    }
    FolderHandle current(handle);
    std::filesystem::path reached = path_;
    for (const auto& part : relative) {
        if (part.empty() || part == ".") {
            continue;
        }
        reached /= part;
        // `reached` already holds the "..", so the message names the path that would leave.
        if (part == "..") {
            return {PackErrorKind::NoPermission, Utf8FromPath(reached) + " leaves the folder"};
        }
        bool refused = false;
        const std::error_code ec = native::OpenFolderBelow(current.handle(), part, handle, refused);
        if (refused) {
            return {PackErrorKind::NoPermission,
                    Utf8FromPath(reached) + " is a link or not a folder"};
        }
        if (ec) {
            return ErrorFromSystem(ec, "cannot open " + Utf8FromPath(reached));
        }
        current = FolderHandle(handle);
    }
    out = std::move(current);
    return {};
}

}  // namespace varneth::pack
