// Windows: CreateFileW by the long form, shared with writers and deleters (a player or a download
// may hold the video), only a disk file; ReadFile at an offset.
#include <windows.h>

#include <algorithm>

#include "pack/system/long_path_windows.h"
#include "pack/system/read_only_file.h"

namespace varneth::pack::native {
namespace {

HANDLE AsHandle(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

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
    if (handle_ == kNoHandle) {
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD n = 0;
    const DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(AsHandle(handle_), buffer, chunk, &n, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return n;
}

}  // namespace varneth::pack::native
