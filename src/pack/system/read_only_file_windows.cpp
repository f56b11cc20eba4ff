// Windows: CreateFileW by the long form, shared with writers and deleters (a player or a download
// may hold the video), only a disk file; read at an offset by the seam's ReadAt.
#include <windows.h>

#include "pack/system/long_path_windows.h"
#include "pack/system/read_only_file.h"

namespace varneth::pack::native {

ReadOnlyFile::~ReadOnlyFile() {
    Close(handle_);
}

std::error_code ReadOnlyFile::Open(const std::filesystem::path& file) {
    const HANDLE h = CreateFileW(LongForm(file).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return {int(code), std::system_category()};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(h);
        return std::make_error_code(std::errc::invalid_argument);
    }
    Close(handle_);
    handle_ = reinterpret_cast<Handle>(h);
    size_ = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return {};
}

std::int64_t ReadOnlyFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    return native::ReadAt(handle_, offset, buffer, size);
}

}  // namespace varneth::pack::native
