// Windows: a file held open with no share mode, as an editor or a player may hold a subtitle; the
// "\\?\" form of a path, which the file calls take past 260 characters.
#include <windows.h>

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

}  // namespace varneth::pack::testing
