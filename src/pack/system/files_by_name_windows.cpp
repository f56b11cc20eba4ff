// Windows: GetFileAttributesExW, which answers for a name without opening it; only a reparse point
// (a link) is opened, for its attributes only (no share mode is denied to that), to learn what it
// leads to. DeleteFileW. Every name in its long form.
#include <windows.h>

#include "pack/system/files_by_name.h"
#include "pack/system/long_path_windows.h"

namespace varneth::pack::native {
namespace {

std::uint64_t Join(DWORD high, DWORD low) {
    return (std::uint64_t(high) << 32) | low;
}

bool IsFileAttributes(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// What a link leads to, as a reader opening it would find it.
void FollowLink(const std::wstring& name, FileFacts& facts) {
    const HANDLE h = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        facts.exists = code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND;
        return;  // a link to nothing, or one whose end cannot be read: no file to read either way
    }
    facts.exists = true;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
    facts.folder = known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (known && IsFileAttributes(info.dwFileAttributes)) {
        facts.regular = true;
        facts.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
        facts.modified =
            Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    }
    CloseHandle(h);
}

}  // namespace

FileFacts LookAtFile(const std::filesystem::path& file) {
    const std::wstring name = LongForm(file);
    FileFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
        return facts;
    }
    facts.link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (facts.link) {
        FollowLink(name, facts);
        return facts;
    }
    facts.exists = true;
    facts.regular = IsFileAttributes(data.dwFileAttributes);
    facts.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (facts.regular) {
        facts.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
        facts.modified =
            Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    }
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
