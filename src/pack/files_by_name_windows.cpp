// Windows: GetFileAttributesW and a handle opened for its attributes only (no share mode is
// denied to that), DeleteFileW; every name in its long form.
#include <windows.h>

#include "pack/files_by_name.h"
#include "pack/long_path_windows.h"

namespace varneth::pack::native {

FileFacts LookAtFile(const std::filesystem::path& file) {
    const std::wstring name = LongForm(file);
    FileFacts facts;
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return facts;
    }
    facts.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Opened as what a link leads to, as a reader would open it.
    const HANDLE h = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const bool leadsNowhere = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
        facts.exists = !(facts.link && leadsNowhere);
        // Unreadable attributes: the name's own tell a file from a folder, and the open that
        // follows reports what is wrong.
        facts.regular =
            facts.exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
        return facts;
    }
    facts.exists = true;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        facts.regular = true;
        facts.size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        facts.modified = (std::uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32) |
                         info.ftLastWriteTime.dwLowDateTime;
    }
    CloseHandle(h);
    return facts;
}

std::filesystem::path ReadableName(const std::filesystem::path& file) {
    return std::filesystem::path(LongForm(file));
}

std::error_code RemoveFile(const std::filesystem::path& file) {
    return DeleteFileW(LongForm(file).c_str()) != 0
               ? std::error_code()
               : std::error_code(int(GetLastError()), std::system_category());
}

}  // namespace varneth::pack::native
