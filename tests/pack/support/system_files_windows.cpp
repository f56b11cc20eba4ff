// Windows: a file held open with no share mode, as an editor or a player may hold a subtitle; the
// "\\?\" form of a path, which the file calls take past 260 characters.
#include <windows.h>

#include <vector>

#include "pack/system/folder_listing.h"
#include "pack/system/long_path_windows.h"
#include "system_files.h"

namespace varneth::pack::testing {

HeldOpen::HeldOpen(const std::filesystem::path& file) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<std::intptr_t>(h);
    }
}

HeldOpen::~HeldOpen() {
    if (held()) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    }
}

std::filesystem::path WithoutLengthLimit(const std::filesystem::path& path) {
    std::wstring text = std::filesystem::absolute(path).lexically_normal().native();
    for (wchar_t& c : text) {
        c = c == L'/' ? L'\\' : c;
    }
    return text.starts_with(L"\\\\") ? text : L"\\\\?\\" + text;
}

void RemoveTree(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> names;
    {
        FolderListing listing;
        std::filesystem::path name;
        bool regularFile = false;
        if (listing.Open(folder) == FolderState::Folder) {
            while (listing.Next(name, regularFile)) {
                names.push_back(name);
            }
        }
    }
    for (const std::filesystem::path& name : names) {
        const std::wstring child = native::LongForm(folder / name);
        const DWORD attributes = GetFileAttributesW(child.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                RemoveTree(folder / name);
            } else {
                RemoveDirectoryW(child.c_str());  // a link: never into it
            }
        } else {
            DeleteFileW(child.c_str());
        }
    }
    RemoveDirectoryW(native::LongForm(folder).c_str());
}

}  // namespace varneth::pack::testing
