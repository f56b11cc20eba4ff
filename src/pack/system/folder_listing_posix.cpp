// Linux: opendir and readdir; the entry's type from the listing, and from fstatat where the file
// system does not tell it or the entry is a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pack/system/folder_listing.h"

namespace varneth::pack {
namespace {

DIR* AsDir(std::intptr_t handle) {
    return reinterpret_cast<DIR*>(handle);
}

}  // namespace

FolderState StateOfFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? FolderState::Missing : FolderState::Unreadable;
    }
    return S_ISDIR(info.st_mode) ? FolderState::Folder : FolderState::NotAFolder;
}

FolderListing::~FolderListing() {
    if (handle_ != -1) {
        ::closedir(AsDir(handle_));
    }
}

FolderState FolderListing::Open(const std::filesystem::path& folder) {
    folder_ = folder;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        error_ = {errno, std::generic_category()};
        // Missing, not a folder, or there and refused: the path itself tells.
        const FolderState state = StateOfFolder(folder);
        return state == FolderState::Folder ? FolderState::Unreadable : state;
    }
    handle_ = reinterpret_cast<std::intptr_t>(dir);
    return FolderState::Folder;
}

bool FolderListing::Next(std::filesystem::path& name, bool& regularFile) {
    if (handle_ == -1) {
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(AsDir(handle_));
        if (entry == nullptr) {
            if (errno != 0) {
                error_ = {errno, std::generic_category()};
            }
            return false;
        }
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        name = entry->d_name;
        regularFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info {};
            regularFile = ::fstatat(::dirfd(AsDir(handle_)), entry->d_name, &info, 0) == 0 &&
                          S_ISREG(info.st_mode);
        }
        return true;
    }
}

}  // namespace varneth::pack
