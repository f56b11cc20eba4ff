// Windows: every subfolder and file below the chosen folder is opened with NtCreateFile relative
// to the handle of the folder above it, the same model as openat on Linux, and renamed into place
// by handle (FileRenameInfo with a RootDirectory: what MoveFileExW does inside, without its path
// lookup). Chosen over checking each part of a path and then using the path: the check and the use
// would leave the same gap the Linux side closes, and relative names have no 260-character limit.
// A part that is a reparse point (a junction, a symbolic link, a mount point) is opened as itself
// and refused.
#include <windows.h>
#include <winternl.h>

#include <string>

#include "pack/system/long_path_windows.h"
#include "pack/system/native_files.h"

namespace varneth::pack::native {
namespace {

constexpr int kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, not in mingw's headers

HANDLE AsHandle(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

Handle FromHandle(HANDLE handle) {
    return reinterpret_cast<Handle>(handle);
}

// The conditions the callers ask about; any other code stays a Windows error code.
std::error_code FromWin32(DWORD code) {
    switch (code) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return std::make_error_code(std::errc::file_exists);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return std::make_error_code(std::errc::no_space_on_device);
        case ERROR_FILE_TOO_LARGE:
            return std::make_error_code(std::errc::file_too_large);
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return std::make_error_code(std::errc::permission_denied);
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return std::make_error_code(std::errc::device_or_resource_busy);
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_DIRECTORY:
            return std::make_error_code(std::errc::not_a_directory);
        default:
            return {int(code), std::system_category()};
    }
}

std::error_code LastError() {
    return FromWin32(GetLastError());
}

std::error_code FromStatus(NTSTATUS status) {
    return FromWin32(RtlNtStatusToDosError(status));
}

// One part of a name, never a path or a stream ("a:b" would name a stream of "a").
bool IsOnePart(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." &&
           name.find_first_of(L"\\/:") == std::wstring::npos;
}

NTSTATUS CreateRelative(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG share,
                        ULONG disposition, ULONG options, HANDLE& out) {
    UNICODE_STRING text;
    text.Buffer = const_cast<wchar_t*>(name.c_str());
    text.Length = USHORT(name.size() * sizeof(wchar_t));
    text.MaximumLength = text.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, parent, nullptr);
    IO_STATUS_BLOCK io{};
    return NtCreateFile(&out, access, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                        disposition, options, nullptr, 0);
}

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

HANDLE OpenFolderByName(const std::wstring& longForm) {
    return CreateFileW(longForm.c_str(), kFolderAccess, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Creates the folder and the parents it lacks, each by its long form.
std::error_code CreateFolders(const std::wstring& longForm) {
    if (CreateDirectoryW(longForm.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        return {};
    }
    if (GetLastError() != ERROR_PATH_NOT_FOUND) {
        return LastError();
    }
    const std::size_t slash = longForm.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash < 7) {
        return LastError();
    }
    if (std::error_code ec = CreateFolders(longForm.substr(0, slash))) {
        return ec;
    }
    return CreateDirectoryW(longForm.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS
               ? std::error_code()
               : LastError();
}

}  // namespace

std::wstring LongForm(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) {
        absolute = folder;
    }
    std::wstring text = absolute.lexically_normal().native();
    for (wchar_t& c : text) {
        c = c == L'/' ? L'\\' : c;
    }
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) {
        return text;
    }
    if (text.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + text.substr(2);
    }
    return L"\\\\?\\" + text;
}

void Close(Handle handle) {
    if (handle != kNoHandle) {
        CloseHandle(AsHandle(handle));
    }
}

bool IsQuotaExceeded(std::error_code code) {
    return code == std::error_code(kDiskQuotaExceeded, std::system_category());
}

std::error_code OpenChosenFolder(const std::filesystem::path& folder, Handle& out) {
    const std::wstring longForm = LongForm(folder.empty() ? std::filesystem::path(L".") : folder);
    HANDLE h = OpenFolderByName(longForm);
    if (h == INVALID_HANDLE_VALUE &&
        (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
        if (std::error_code ec = CreateFolders(longForm)) {
            return ec;
        }
        h = OpenFolderByName(longForm);
    }
    if (h == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(h);
        return std::make_error_code(std::errc::not_a_directory);
    }
    out = FromHandle(h);
    return {};
}

std::error_code OpenFolderBelow(Handle parent, const std::filesystem::path& name, Handle& out,
                                bool& refused) {
    refused = false;
    if (!IsOnePart(name.native())) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    HANDLE h = nullptr;
    const NTSTATUS status =
        CreateRelative(AsHandle(parent), name.native(), kFolderAccess, kShareAll, FILE_OPEN_IF,
                       FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT |
                           FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT,
                       h);
    if (!NT_SUCCESS(status)) {
        const std::error_code ec = FromStatus(status);
        refused = ec == std::errc::not_a_directory;
        return ec;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) {
        const std::error_code ec = LastError();
        CloseHandle(h);
        return ec;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(h);
        refused = true;
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    out = FromHandle(h);
    return {};
}

std::error_code CreateNewFile(Handle folder, const std::filesystem::path& name, Handle& out) {
    if (!IsOnePart(name.native())) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    HANDLE h = nullptr;
    // DELETE: the file is renamed and, on a failure, removed through this handle.
    const NTSTATUS status =
        CreateRelative(AsHandle(folder), name.native(), GENERIC_WRITE | DELETE | SYNCHRONIZE,
                       FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_CREATE,
                       FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, h);
    if (!NT_SUCCESS(status)) {
        return FromStatus(status);
    }
    out = FromHandle(h);
    return {};
}

std::error_code WriteAll(Handle file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD n = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!WriteFile(AsHandle(file), bytes.data(), chunk, &n, nullptr)) {
            return LastError();
        }
        bytes.remove_prefix(n);
    }
    return {};
}

std::error_code FinishWriting(Handle&) {
    // The handle stays open: the file is renamed and, on a failure, removed through it.
    return {};
}

std::error_code MoveIntoPlace(Handle& file, Handle, const std::filesystem::path&, Handle toFolder,
                              const std::filesystem::path& to, bool replace) {
    const std::wstring& name = to.native();
    if (!IsOnePart(name)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    // FILE_RENAME_INFO has the layout of the native call's FILE_RENAME_INFORMATION. The native
    // call takes the name as it is, relative to RootDirectory; SetFileInformationByHandle may
    // first make it a full path of the current folder (wine does).
    std::string buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t), '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = AsHandle(toFolder);
    info->FileNameLength = DWORD(name.size() * sizeof(wchar_t));
    name.copy(info->FileName, name.size());
    IO_STATUS_BLOCK io{};
    const NTSTATUS renamed = NtSetInformationFile(AsHandle(file), &io, info, ULONG(buffer.size()),
                                                  FileRenameInformation);
    if (NT_SUCCESS(renamed)) {
        Close(file);
        file = kNoHandle;
        return {};
    }
    const DWORD code = RtlNtStatusToDosError(renamed);
    if (replace && code == ERROR_ACCESS_DENIED) {
        // A folder of that name refuses to be replaced with "access denied": it is a taken name,
        // as POSIX says with EISDIR, and the caller picks the next free one.
        HANDLE folder = nullptr;
        if (NT_SUCCESS(CreateRelative(
                AsHandle(toFolder), name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, FILE_OPEN,
                FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, folder))) {
            CloseHandle(folder);
            return std::make_error_code(std::errc::file_exists);
        }
        // A file another program holds open refuses to be replaced with "access denied" as well:
        // opening it for deletion tells the two apart.
        HANDLE held = nullptr;
        const NTSTATUS status =
            CreateRelative(AsHandle(toFolder), name, DELETE | SYNCHRONIZE, kShareAll, FILE_OPEN,
                           FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, held);
        if (NT_SUCCESS(status)) {
            CloseHandle(held);
        } else if (FromStatus(status) == std::errc::device_or_resource_busy) {
            return FromStatus(status);
        }
    }
    return FromWin32(code);
}

void Discard(Handle& file, Handle folder, const std::filesystem::path& name) {
    if (file == kNoHandle) {
        HANDLE h = nullptr;
        if (!IsOnePart(name.native()) ||
            !NT_SUCCESS(CreateRelative(
                AsHandle(folder), name.native(), DELETE | SYNCHRONIZE, kShareAll, FILE_OPEN,
                FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, h))) {
            return;
        }
        file = FromHandle(h);
    }
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(AsHandle(file), FileDispositionInfo, &dispose, sizeof dispose);
    Close(file);
    file = kNoHandle;
}

std::int64_t ReadAt(Handle file, std::uint64_t offset, char* buffer, std::size_t size) {
    if (file == kNoHandle) {
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = DWORD(offset & 0xFFFFFFFF);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD n = 0;
    const DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
    if (!ReadFile(AsHandle(file), buffer, chunk, &n, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return n;
}

}  // namespace varneth::pack::native
