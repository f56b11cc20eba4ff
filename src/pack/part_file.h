#pragma once
// A file being extracted: written under a temporary name in its final folder and renamed into
// place only when complete, so a reader of the folder never sees half a subtitle. Until Commit
// succeeds, the destructor removes it: a failure or a cancel leaves nothing behind.
#include <filesystem>
#include <set>
#include <string_view>

#include "pack/pack_error.h"

namespace varneth::pack {

class PartFile {
  public:
    PartFile() = default;
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    PackError Create(const std::filesystem::path& folder);
    PackError Write(std::string_view bytes);

    // Renames the file to `wanted`, or to the first free "name (2).ext", "name (3).ext", ... when
    // `wanted` exists and `overwrite` is false, or when this run already wrote it (two entries
    // with one name never overwrite each other). `written` is the name it got.
    PackError Commit(const std::filesystem::path& wanted, bool overwrite,
                     const std::set<std::filesystem::path>& writtenThisRun,
                     std::filesystem::path& written);

  private:
    int fd_ = -1;
    std::filesystem::path temp_;
};

// The n-th free candidate for `wanted`: n = 1 is `wanted` itself, then "stem (n).ext".
std::filesystem::path NumberedName(const std::filesystem::path& wanted, int n);

// A write failure as the user should hear of it: disk full, no permission, or any other.
PackError ErrorFromErrno(int code, std::string_view what);

}  // namespace varneth::pack
