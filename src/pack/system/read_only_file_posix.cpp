// Linux: open without waiting (a FIFO would otherwise block until a writer comes), fstat on the
// descriptor, read at an offset by the seam's ReadAt.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pack/system/read_only_file.h"

namespace varneth::pack::native {

ReadOnlyFile::~ReadOnlyFile() {
    Close(handle_);
}

std::error_code ReadOnlyFile::Open(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {errno, std::generic_category()};
    }
    struct stat facts {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        ::close(fd);
        return std::make_error_code(std::errc::invalid_argument);
    }
    Close(handle_);
    handle_ = fd;
    size_ = std::uint64_t(facts.st_size);
    return {};
}

std::int64_t ReadOnlyFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    return native::ReadAt(handle_, offset, buffer, size);
}

}  // namespace varneth::pack::native
