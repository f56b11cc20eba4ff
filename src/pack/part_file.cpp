#include "pack/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// The process's umask, read without setting it (umask() would change it for other threads).
mode_t CurrentUmask() {
    static const mode_t mask = [] {
        FILE* status = std::fopen("/proc/self/status", "r");
        unsigned value = 022;
        char line[256];
        while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                break;
            }
        }
        if (status != nullptr) {
            std::fclose(status);
        }
        return mode_t(value);
    }();
    return mask;
}

}  // namespace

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
    // mkostemps creates the file for its owner only; an extracted file gets the usual mode.
    ::fchmod(fd_, 0666 & ~CurrentUmask());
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
    std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const std::string number = " (" + std::to_string(n) + ")";
    // The number must fit in a name of 255 bytes: the stem gives way, on a character boundary.
    const std::size_t room = 255 - std::min<std::size_t>(255, number.size() + extension.size());
    if (stem.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    return wanted.parent_path() / (stem + number + extension);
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
