#pragma once
// A file opened by its whole name for reading only, read at any offset: what a video is read
// through (the media library's reader for FFmpeg). One file per system (read_only_file_posix.cpp,
// read_only_file_windows.cpp; CMake picks one): on Windows by the long form of the name, so deep
// folders and any Unicode name open alike, with 64-bit offsets whatever the runtime's streams do.
// Only a regular file opens: a pipe or a device could keep a reader waiting forever, so the
// kind is checked on the opened handle itself, and opening never waits for a writer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "pack/system/native_files.h"

namespace varneth::pack::native {

class ReadOnlyFile {
  public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Fails with no_such_file_or_directory when missing, invalid_argument when not a regular file.
    std::error_code Open(const std::filesystem::path& file);
    [[nodiscard]] bool valid() const { return handle_ != kNoHandle; }
    // The size when opened.
    [[nodiscard]] std::uint64_t size() const { return size_; }
    // Reads up to `size` bytes at `offset`: the count read, 0 at the end, -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

  private:
    Handle handle_ = kNoHandle;
    std::uint64_t size_ = 0;
};

}  // namespace varneth::pack::native
