#include "pack/part_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace varneth::pack {

PackError ErrorFromErrno(int code, std::string_view what) {
    std::string detail = std::string(what) + ": " + std::strerror(code);
    switch (code) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {PackErrorKind::DiskFull, detail};
        case EACCES:
        case EPERM:
        case EROFS:
            return {PackErrorKind::NoPermission, detail};
        case ENOENT:
        case ENOTDIR:
            return {PackErrorKind::NotFound, detail};
        default:
            return {PackErrorKind::Io, detail};
    }
}

PartFile::~PartFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
    }
}

PackError PartFile::Create(const std::filesystem::path& folder) {
    // A short hidden name: it fits any folder name length and stays out of the user's way.
    std::string name = (folder / ".varneth-XXXXXX.part").string();
    fd_ = ::mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd_ < 0) {
        return ErrorFromErrno(errno, "cannot create a file in " + folder.string());
    }
    temp_ = name;
    return {};
}

PackError PartFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ErrorFromErrno(errno, "cannot write " + temp_.string());
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return {};
}

std::filesystem::path NumberedName(const std::filesystem::path& wanted, int n) {
    if (n <= 1) {
        return wanted;
    }
    const std::string name = wanted.filename().string();
    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    return wanted.parent_path() / (stem + " (" + std::to_string(n) + ")" + extension);
}

PackError PartFile::Commit(const std::filesystem::path& wanted, bool overwrite,
                           const std::set<std::filesystem::path>& writtenThisRun,
                           std::filesystem::path& written) {
    if (::close(fd_) != 0) {
        fd_ = -1;
        return ErrorFromErrno(errno, "cannot finish " + temp_.string());
    }
    fd_ = -1;
    for (int n = 1; n < 10'000; ++n) {
        const std::filesystem::path candidate = NumberedName(wanted, n);
        if (writtenThisRun.count(candidate) != 0) {
            continue;
        }
        int r = overwrite ? ::rename(temp_.c_str(), candidate.c_str())
                          : ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, candidate.c_str(),
                                        RENAME_NOREPLACE);
        if (r != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
            // File systems without an exclusive rename: a hard link fails just as surely on
            // an existing name.
            r = ::link(temp_.c_str(), candidate.c_str());
            if (r == 0) {
                ::unlink(temp_.c_str());
            }
        }
        if (r == 0) {
            temp_.clear();
            written = candidate;
            return {};
        }
        if (errno != EEXIST && errno != EISDIR && errno != ENOTEMPTY) {
            return ErrorFromErrno(errno, "cannot rename into " + candidate.string());
        }
    }
    return {PackErrorKind::Io, "no free name for " + wanted.string()};
}

}  // namespace varneth::pack
