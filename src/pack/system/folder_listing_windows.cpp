// Windows: FindFirstFileExW and FindNextFileW on the folder's long form. A reparse point (a link
// to a video, a cloud placeholder) is opened as what it leads to, to tell a file from a folder.
#include <windows.h>

#include "pack/system/folder_listing.h"
#include "pack/system/long_path_windows.h"

namespace varneth::pack {
namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// An entry's own attributes answer unless it is a reparse point. Then it is opened as what it
// leads to, so a link to a file counts as the file and a link to a folder does not.
// FILE_FLAG_BACKUP_SEMANTICS lets the open succeed on a folder.
bool IsRegularFile(const std::wstring& folder, const WIN32_FIND_DATAW& data) {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return true;
    }
    // The folder has no trailing separator, so a single backslash joins it to the entry's name.
    const std::wstring file = folder + L"\\" + data.cFileName;
    const HANDLE h = CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // The end cannot be opened, so there is no file to read.
    if (h == INVALID_HANDLE_VALUE) {
        return false;  // a link to nothing
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool isFile = GetFileInformationByHandle(h, &info) &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(h);
    return isFile;
}

// Only "." and ".." match; a name such as "..x" is listed like any other.
bool IsDots(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == L'\0') ||
           (name[0] == L'.' && name[1] == L'.' && name[2] == L'\0');
}

// Every trailing backslash goes: "\\?\C:\" becomes "\\?\C:", so the pattern becomes "\\?\C:\*" and
// not "\\?\C:\\*".
std::wstring WithoutTrailingSeparator(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

FolderState StateOfFolder(const std::filesystem::path& folder) {
    const DWORD attributes = GetFileAttributesW(native::LongForm(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // These codes mean the path leads nowhere. Any other failure, such as a refusal, is
        // Unreadable.
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
                       code == ERROR_BAD_NETPATH || code == ERROR_INVALID_NAME
                   ? FolderState::Missing
                   : FolderState::Unreadable;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FolderState::Folder
                                                        : FolderState::NotAFolder;
}

FolderListing::~FolderListing() {
    if (handle_ != -1) {
        FindClose(AsHandle(handle_));
    }
}

FolderState FolderListing::Open(const std::filesystem::path& folder) {
    // The long form of "C:\" keeps its separator: none is added twice.
    const std::wstring longForm = WithoutTrailingSeparator(native::LongForm(folder));
    folder_ = longForm;
    const std::wstring pattern = longForm + L"\\*";
    WIN32_FIND_DATAW data;
    // FindExInfoBasic leaves out the short name. FIND_FIRST_EX_LARGE_FETCH asks the system for
    // bigger batches per call.
    const HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error_ = {int(code), std::system_category()};
        // The path's own state tells a missing folder from a refused one.
        const FolderState state = StateOfFolder(folder);
        if (state == FolderState::Folder && code == ERROR_FILE_NOT_FOUND) {
            error_.clear();  // a drive's root with nothing in it
            return state;
        }
        return state == FolderState::Folder ? FolderState::Unreadable : state;
    }
    handle_ = reinterpret_cast<std::intptr_t>(h);
    // The first entry comes with the opening and waits for the first Next. When it is "." it is
    // dropped, and FindNextFileW reads on from there.
    pending_ = !IsDots(data.cFileName);
    if (pending_) {
        pendingName_ = data.cFileName;
        pendingRegular_ = IsRegularFile(longForm, data);
    }
    return FolderState::Folder;
}

bool FolderListing::Next(std::filesystem::path& name, bool& regularFile) {
    if (handle_ == -1) {
        return false;
    }
    // The waiting entry is handed out once, before FindNextFileW is ever called.
    if (pending_) {
        pending_ = false;
        name = std::move(pendingName_);
        regularFile = pendingRegular_;
        return true;
    }
    WIN32_FIND_DATAW data;
    for (;;) {
        if (!FindNextFileW(AsHandle(handle_), &data)) {
            const DWORD code = GetLastError();
            // ERROR_NO_MORE_FILES is the usual end and leaves error() empty. Any other code is
            // kept for error().
            if (code != ERROR_NO_MORE_FILES) {
                error_ = {int(code), std::system_category()};
            }
            return false;
        }
        if (!IsDots(data.cFileName)) {
            name = data.cFileName;
            // folder_ holds the long form without a trailing separator, as Open stored it.
            regularFile = IsRegularFile(folder_.native(), data);
            return true;
        }
    }
}

}  // namespace varneth::pack
