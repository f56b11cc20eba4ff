/*
 * Holds the chosen folder open and reaches every subfolder one part at a time, each opened from an
 * already open handle, keeping up to kMostHeld opened subfolders by relative path. OpenFolder
 * opens the root on first use. For each part it then reuses a held handle, or opens the part below
 * the current one and remembers it. Remember evicts the least recently used entry when full, and
 * Forget drops a whole subtree so it is opened again later. Handles are shared pointers, so an
 * evicted or forgotten folder stays open while a file still holds it.
 */
#include "pack/extract/target_folder.h"

#include <algorithm>

#include "pack/system/system_error.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {

// A move to itself does nothing; otherwise the current handle is closed first, and the source is
// left empty so that only one owner closes the handle.
FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        native::Close(handle_);
        handle_ = other.handle_;
        other.handle_ = native::kNoHandle;
    }
    return *this;
}

PackError TargetFolder::Open() {
    // The root is opened once, and later calls reuse root_.
    if (root_) {
        return {};
    }
    // The chosen folder's own path may pass through links: the user chose it as it is.
    native::Handle handle = native::kNoHandle;
    if (const std::error_code ec = native::OpenChosenFolder(path_, handle)) {
        return ErrorFromSystem(ec, "cannot open " + Utf8FromPath(path_));
    }
    root_ = std::make_shared<const FolderHandle>(handle);
    return {};
}

HeldFolder TargetFolder::Remember(const std::filesystem::path& relative, FolderHandle folder) {
    // When full, the entry with the smallest lastUse is found by a linear scan over at most
    // kMostHeld entries and erased.
    if (held_.size() >= kMostHeld) {
        auto oldest = held_.begin();
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            oldest = it->second.lastUse < oldest->second.lastUse ? it : oldest;
        }
        held_.erase(oldest);
    }
    Held& held = held_[relative];
    held.folder = std::make_shared<const FolderHandle>(std::move(folder));
    // uses_ only grows, so lastUse orders the entries by how recently each was used.
    held.lastUse = ++uses_;
    return held.folder;
}

void TargetFolder::Forget(const std::filesystem::path& relative) {
    std::filesystem::path key = relative.lexically_normal();
    key = key == "." ? std::filesystem::path() : key;
    // Erases each held entry whose path starts with key, compared part by part: forgetting "a"
    // drops "a" and "a/b" but not "ab", and an empty key drops every entry.
    std::erase_if(held_, [&](const auto& held) {
        const auto [end, _] =
            std::mismatch(key.begin(), key.end(), held.first.begin(), held.first.end());
        return end == key.end();
    });
}

PackError TargetFolder::OpenFolder(const std::filesystem::path& relative, HeldFolder& out) {
    if (PackError e = Open(); !e.ok()) {
        return e;
    }
    HeldFolder current = root_;
    std::filesystem::path reached = path_;
    std::filesystem::path parts;  // below the target folder: the key of the held folders
    for (const auto& part : relative) {
        // Empty and "." parts change nothing.
        if (part.empty() || part == ".") {
            continue;
        }
        reached /= part;
        parts /= part;
        // ".." is refused after being appended, so the message shows the path as far as it
        // reached.
        if (part == "..") {
            return {PackErrorKind::NoPermission, Utf8FromPath(reached) + " leaves the folder"};
        }
        // parts is the cumulative key, so "a/b" can still be found held after "a" was evicted.
        if (const auto found = held_.find(parts); found != held_.end()) {
            found->second.lastUse = ++uses_;
            current = found->second.folder;
            continue;
        }
        native::Handle handle = native::kNoHandle;
        bool refused = false;
        const std::error_code ec =
            native::OpenFolderBelow(current->handle(), part, handle, refused);
        if (refused) {
            return {PackErrorKind::NoPermission,
                    Utf8FromPath(reached) + " is a link or not a folder"};
        }
        if (ec) {
            return ErrorFromSystem(ec, "cannot open " + Utf8FromPath(reached));
        }
        // Each newly opened part is held and becomes the parent of the next part.
        current = Remember(parts, FolderHandle(handle));
    }
    out = std::move(current);
    return {};
}

}  // namespace varneth::pack
