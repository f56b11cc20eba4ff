// Linux: openat, mkdirat and renameat2 on descriptors of the held folders.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "pack/system/native_files.h"

namespace varneth::pack::native {
namespace {

// O_DIRECTORY makes an open fail with ENOTDIR on anything but a folder. O_CLOEXEC keeps the
// descriptor out of any program this process starts.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// O_NOFOLLOW makes a link in the last part fail with ELOOP, which OpenFolderBelow reports as
// refused. An interrupted call is retried.
int OpenBelow(int parent, const char* name) {
    int fd = -1;
    do {
        fd = ::openat(parent, name, kFolderFlags | O_NOFOLLOW);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Renames without replacing: renameat2 refuses an existing name; where the file system has no
// such rename, a hard link fails on an existing name just as surely.
int RenameExclusive(int fromFolder, const char* from, int toFolder, const char* to) {
    // RENAME_NOREPLACE fails with EEXIST when the target name is taken.
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only EINVAL or ENOSYS, where the file system or kernel lacks the flag, fall back. EEXIST and
    // every other error return -1 with errno kept.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // linkat fails with EEXIST on a taken name. Once it succeeds the file has both names, and the
    // old one is then removed.
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0) {
        return -1;
    }
    ::unlinkat(fromFolder, from, 0);
    return 0;
}

}  // namespace

void Close(Handle handle) {
    // The check for a non-negative value skips kNoHandle (-1).
    if (handle >= 0) {
        ::close(int(handle));
    }
}

bool IsQuotaExceeded(std::error_code code) {
    return code == std::error_code(EDQUOT, std::generic_category());
}

std::error_code OpenChosenFolder(const std::filesystem::path& folder, Handle& out) {
    std::error_code ec;
    // An empty folder means the current one, ".", which needs no creating.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return ec;
        }
    }
    // There is no O_NOFOLLOW here: links on the chosen folder's way are allowed.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), kFolderFlags);
    if (fd < 0) {
        return LastError();
    }
    out = fd;
    return {};
}

std::error_code OpenFolderBelow(Handle parent, const std::filesystem::path& name, Handle& out,
                                bool& refused) {
    refused = false;
    int fd = OpenBelow(int(parent), name.c_str());
    // Only a missing name is created. EEXIST from mkdirat, when the folder appeared in between, is
    // accepted, and the reopen still refuses a link.
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(int(parent), name.c_str(), 0777) != 0 && errno != EEXIST) {
            return LastError();
        }
        fd = OpenBelow(int(parent), name.c_str());
    }
    if (fd < 0) {
        // ELOOP (a link) or ENOTDIR (not a folder) set refused; any other error leaves it false.
        refused = errno == ELOOP || errno == ENOTDIR;
        return LastError();
    }
    out = fd;
    return {};
}

std::error_code CreateNewFile(Handle folder, const std::filesystem::path& name, Handle& out) {
    int fd = -1;
    do {
        // The usual mode, less the process's umask, as any file the user creates.
        fd = ::openat(int(folder), name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return LastError();
    }
    out = fd;
    return {};
}

// write may take fewer bytes than offered. Each pass drops what was written until nothing is left,
// and retries on EINTR.
std::error_code WriteAll(Handle file, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(int(file), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return LastError();
        }
        bytes.remove_prefix(std::size_t(n));
    }
    return {};
}

std::error_code FinishWriting(Handle& file) {
    // file becomes kNoHandle whatever close returns, so no later Close or Discard closes it again.
    const int r = ::close(int(file));
    file = kNoHandle;
    return r != 0 ? LastError() : std::error_code();
}

std::error_code MoveIntoPlace(Handle& file, Handle fromFolder, const std::filesystem::path& from,
                              Handle toFolder, const std::filesystem::path& to, bool replace) {
    // The descriptor is closed first, because the rename below works by names, not by the open
    // file.
    Close(file);
    file = kNoHandle;
    // With replace, renameat replaces a taken file name; without it, RenameExclusive fails with
    // EEXIST.
    const int r = replace
                      ? ::renameat(int(fromFolder), from.c_str(), int(toFolder), to.c_str())
                      : RenameExclusive(int(fromFolder), from.c_str(), int(toFolder), to.c_str());
    if (r != 0) {
        // A folder of that name is a taken name too.
        return errno == EISDIR || errno == ENOTEMPTY ? std::make_error_code(std::errc::file_exists)
                                                     : LastError();
    }
    return {};
}

void Discard(Handle& file, Handle folder, const std::filesystem::path& name) {
    // The file is closed before its name is unlinked; a name already gone leaves nothing to do.
    Close(file);
    file = kNoHandle;
    ::unlinkat(int(folder), name.c_str(), 0);
}

std::int64_t ReadAt(Handle file, std::uint64_t offset, char* buffer, std::size_t size) {
    // An offset above INT64_MAX cannot be an off_t, so it reads as an error.
    if (file == kNoHandle || offset > std::uint64_t(INT64_MAX)) {
        return -1;
    }
    for (;;) {
        // Each call reads at most 1 << 30 bytes (1073741824). A bigger request returns a short
        // count, and the caller reads on from the new offset.
        const ssize_t n =
            ::pread(int(file), buffer, std::min<std::size_t>(size, 1u << 30), off_t(offset));
        if (n >= 0) {
            return n;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

}  // namespace varneth::pack::native
