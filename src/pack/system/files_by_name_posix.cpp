// Linux: lstat and stat, unlink; a name of any length opens as it is.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pack/system/files_by_name.h"

namespace varneth::pack::native {

FileFacts LookAtFile(const std::filesystem::path& file) {
    FileFacts facts;
    struct stat own {};
    struct stat target {};
    // lstat looks at the name itself, so a link is seen as a link; when even this fails, every
    // fact stays false.
    if (::lstat(file.c_str(), &own) != 0) {
        return facts;
    }
    facts.link = S_ISLNK(own.st_mode);
    // stat follows the link. A link to nothing keeps link true and exists false.
    if (::stat(file.c_str(), &target) != 0) {
        return facts;
    }
    facts.exists = true;
    facts.regular = S_ISREG(target.st_mode);
    facts.folder = S_ISDIR(target.st_mode);
    facts.size = facts.regular ? std::uint64_t(target.st_size) : 0;
    // Seconds times a billion plus nanoseconds: 2 s and 5 ns give 2000000005. The value is only
    // compared, so its base never matters.
    facts.modified = std::uint64_t(target.st_mtim.tv_sec) * 1'000'000'000u +
                     std::uint64_t(target.st_mtim.tv_nsec);
    return facts;
}

std::filesystem::path ReadableName(const std::filesystem::path& file) {
    return file;
}

std::error_code RemoveFile(const std::filesystem::path& file) {
    return ::unlink(file.c_str()) == 0 ? std::error_code()
                                       : std::error_code(errno, std::generic_category());
}

}  // namespace varneth::pack::native
