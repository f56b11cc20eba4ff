#include "pack/target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pack/part_file.h"

namespace varneth::pack {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int OpenBelow(int parent, const char* name) {
    int fd = -1;
    do {
        fd = ::openat(parent, name, kFolderFlags | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

PackError TargetFolder::OpenFolder(const std::filesystem::path& relative, FolderHandle& out) {
    if (!root_.open()) {
        // The chosen folder's own path may pass through links: the user chose it as it is.
        root_ = FolderHandle(::open(path_.empty() ? "." : path_.c_str(), kFolderFlags));
        if (!root_.open()) {
            return ErrorFromErrno(errno, "cannot open " + path_.string());
        }
    }
    FolderHandle current(::fcntl(root_.fd(), F_DUPFD_CLOEXEC, 0));
    if (!current.open()) {
        return ErrorFromErrno(errno, "cannot open " + path_.string());
    }
    std::filesystem::path reached = path_;
    for (const auto& part : relative) {
        if (part.empty() || part == ".") {
            continue;
        }
        reached /= part;
        if (part == "..") {
            return {PackErrorKind::NoPermission, reached.string() + " leaves the folder"};
        }
        int fd = OpenBelow(current.fd(), part.c_str());
        if (fd < 0 && errno == ENOENT) {
            if (::mkdirat(current.fd(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                return ErrorFromErrno(errno, "cannot create " + reached.string());
            }
            fd = OpenBelow(current.fd(), part.c_str());
        }
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            return {PackErrorKind::NoPermission, reached.string() + " is a link or not a folder"};
        }
        if (fd < 0) {
            return ErrorFromErrno(errno, "cannot open " + reached.string());
        }
        current = FolderHandle(fd);
    }
    out = std::move(current);
    return {};
}

}  // namespace varneth::pack
