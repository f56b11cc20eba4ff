#pragma once
#include <cstdint>
#include <string_view>

namespace varneth::pack {

// A temporary file for a nested pack, gone once its handle closes, however the process ends: on
// Linux an unnamed file; on Windows one the system deletes when its handle closes
// (temp_pack_file_posix.cpp, temp_pack_file_windows.cpp). It is read only through this handle.
class TempPackFile {
  public:
    TempPackFile();
    ~TempPackFile();
    TempPackFile(const TempPackFile&) = delete;
    TempPackFile& operator=(const TempPackFile&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != -1; }
    // The bytes written so far.
    [[nodiscard]] std::uint64_t size() const { return size_; }
    bool Write(std::string_view bytes);
    // Reads from `offset` of what was written; 0 at its end, -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

  private:
    std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE
    std::uint64_t size_ = 0;
};

}  // namespace varneth::pack
