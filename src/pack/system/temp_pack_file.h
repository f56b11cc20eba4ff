#pragma once
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace varneth::pack {

// A temporary file that libarchive can open by path, gone once closed: on Linux an unnamed file
// reached through /proc; on Windows a named one in the temporary folder, removed with its owner
// (temp_pack_file_posix.cpp, temp_pack_file_windows.cpp).
class TempPackFile {
  public:
    TempPackFile();
    ~TempPackFile();
    TempPackFile(const TempPackFile&) = delete;
    TempPackFile& operator=(const TempPackFile&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != -1; }
    [[nodiscard]] std::filesystem::path path() const;
    bool Write(std::string_view bytes);
    // Reads from `offset` of what was written; 0 at its end, -1 on an error.
    std::int64_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;

  private:
    std::intptr_t handle_ = -1;    // a descriptor, or a HANDLE
    std::filesystem::path named_;  // where the file has a name
};

}  // namespace varneth::pack
