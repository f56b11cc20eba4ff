#pragma once
// Where a pack's bytes come from: a file on disk, opened by its name, or the temporary copy of a
// nested pack, read through the copy's own handle. On Windows the system deletes that copy when
// its one handle closes, even when the process is ended, so nothing may open it a second time by
// name: libarchive reads it through callbacks instead.
#include <archive.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pack/system/temp_pack_file.h"

namespace varneth::pack {

class PackSource {
  public:
    static PackSource File(const std::filesystem::path& file) { return PackSource(&file, nullptr); }
    static PackSource Copy(const TempPackFile& copy) { return PackSource(nullptr, &copy); }

    [[nodiscard]] const std::filesystem::path* file() const { return file_; }
    [[nodiscard]] const TempPackFile* copy() const { return copy_; }

  private:
    PackSource(const std::filesystem::path* file, const TempPackFile* copy)
        : file_(file), copy_(copy) {}
    const std::filesystem::path* file_;
    const TempPackFile* copy_;
};

// Reads a source at any offset: the sniffing and the zip directory check look at its head and tail.
class SourceBytes {
  public:
    explicit SourceBytes(const PackSource& source);
    // False for a missing or unreadable file, or one that is not a regular file (a pipe could
    // wait forever).
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] std::uint64_t size() const { return size_; }
    // Up to `size` bytes at `offset`; 0 at the end, -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size);

  private:
    const TempPackFile* copy_ = nullptr;
    std::ifstream in_;
    std::uint64_t size_ = 0;
    bool ok_ = false;
};

// A copy's bytes handed to libarchive, block by block; lives as long as the archive reading it.
struct CopyFeed {
    const TempPackFile* copy = nullptr;
    std::uint64_t offset = 0;
    std::string block;
};

// Opens `reader` on the source: a file by its native name (wide on Windows, so that no name goes
// through the ANSI code page), a copy through callbacks over `feed`, created here.
int OpenArchiveSource(archive* reader, const PackSource& source, std::size_t block,
                      std::unique_ptr<CopyFeed>& feed);

}  // namespace varneth::pack
