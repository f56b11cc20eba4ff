#include "pack/part_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "text/utf8_cut.h"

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

// A short hidden name: it fits any folder name length and stays out of the user's way.
std::string TemporaryName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".varneth-";
    for (int i = 0; i < 8; ++i) {
        name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return name + ".part";
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto normal = [](const std::filesystem::path& p) {
        const std::filesystem::path n = p.lexically_normal();
        return n == "." ? std::filesystem::path() : n;
    };
    return normal(a) == normal(b);
}

// Renames without replacing: renameat2 refuses an existing name; where the file system has no
// such rename, a hard link fails on an existing name just as surely.
int RenameExclusive(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0) {
        return -1;
    }
    ::unlinkat(fromFolder, from, 0);
    return 0;
}

}  // namespace

int FreeNames::FirstToTry(const std::filesystem::path& wanted) const {
    const auto found = next_.find(wanted);
    return found == next_.end() ? 1 : found->second;
}

void FreeNames::Record(const std::filesystem::path& wanted, int n,
                       const std::filesystem::path& file) {
    next_[wanted] = n + 1;
    written_.insert(file);
}

PartFile::~PartFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!tempName_.empty()) {
        ::unlinkat(folder_.fd(), tempName_.c_str(), 0);
    }
}

PackError PartFile::Create(TargetFolder& target, const std::filesystem::path& relativeFolder) {
    target_ = &target;
    relativeFolder_ = relativeFolder;
    if (PackError e = target.OpenFolder(relativeFolder, folder_); !e.ok()) {
        return e;
    }
    const std::filesystem::path where = target.path() / relativeFolder;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName();
        // The usual mode, less the process's umask, as any file the user creates.
        fd_ = ::openat(folder_.fd(), name.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempName_ = std::move(name);
            return {};
        }
        if (errno != EEXIST && errno != EINTR) {
            break;
        }
    }
    return ErrorFromErrno(errno, "cannot create a file in " + where.string());
}

PackError PartFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ErrorFromErrno(errno, "cannot write " + tempName_);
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
    stem.resize(text::Utf8CutPoint(stem, room));
    return wanted.parent_path() / (stem + number + extension);
}

PackError PartFile::Commit(const std::filesystem::path& wanted, bool overwrite, FreeNames& names,
                           std::filesystem::path& written) {
    if (::close(fd_) != 0) {
        fd_ = -1;
        return ErrorFromErrno(errno, "cannot finish " + tempName_);
    }
    fd_ = -1;
    // The file lands in the folder it was written in, held open since; a name for another folder
    // of the target (beside a video) is reached the same way, never by its path.
    const std::filesystem::path relative =
        wanted.parent_path() == target_->path()
            ? std::filesystem::path()
            : wanted.parent_path().lexically_relative(target_->path());
    FolderHandle elsewhere;
    int destination = folder_.fd();
    if (!SameFolder(relative, relativeFolder_)) {
        if (relative.empty() && !wanted.parent_path().empty()) {
            return {PackErrorKind::NoPermission, wanted.string() + " is outside the folder"};
        }
        if (PackError e = target_->OpenFolder(relative, elsewhere); !e.ok()) {
            return e;
        }
        destination = elsewhere.fd();
    }
    // No upper limit but the entry limit: each entry takes at most one new number.
    for (int n = names.FirstToTry(wanted); n < INT_MAX; ++n) {
        const std::filesystem::path candidate = NumberedName(wanted, n);
        if (names.Written(candidate)) {
            continue;
        }
        const std::string leaf = candidate.filename().string();
        const int r =
            overwrite ? ::renameat(folder_.fd(), tempName_.c_str(), destination, leaf.c_str())
                      : RenameExclusive(folder_.fd(), tempName_.c_str(), destination, leaf.c_str());
        if (r == 0) {
            tempName_.clear();
            names.Record(wanted, n, candidate);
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
