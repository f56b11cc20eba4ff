// Linux: an O_TMPFILE file (or a named one unlinked at once), read back with pread.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "pack/system/native_files.h"
#include "pack/system/temp_pack_file.h"

namespace varneth::pack {

TempPackFile::TempPackFile() {
    const char* dir = std::getenv("TMPDIR");
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without O_TMPFILE: a named file, unlinked at once.
        std::string name = folder + "/varneth-pack-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    handle_ = fd;
}

TempPackFile::~TempPackFile() {
    if (handle_ >= 0) {
        ::close(int(handle_));
    }
}

bool TempPackFile::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(int(handle_), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(std::size_t(n));
        size_ += std::uint64_t(n);
    }
    return true;
}

std::int64_t TempPackFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    return native::ReadAt(handle_, offset, buffer, size);
}

}  // namespace varneth::pack
