// Linux: 0600 whatever the umask, since the temporary folder is shared by every user.
#include <fcntl.h>
#include <unistd.h>

#include "pack/child/plan_file.h"

namespace varneth::pack {

std::FILE* CreateUserOnlyFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

}  // namespace varneth::pack
