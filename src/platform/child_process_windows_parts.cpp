/*
 * Converts text between UTF-8 and UTF-16, quotes one argument for a Windows command line, and
 * makes an anonymous pipe with only the child end inheritable.
 */
#include "platform/child_process_windows_parts.h"

namespace varneth::platform::windows {

std::wstring Wide(std::string_view utf8) {
    // A null output buffer asks only for the length; n is 0 for empty or unconvertible input,
    // giving an empty string.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    }
    return out;
}

std::string Narrow(std::wstring_view wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                              nullptr);
    }
    return out;
}

void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    // Plain arguments go out bare; an empty one still needs quotes to count as an argument.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == L'\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            // Trailing backslashes double because the closing quote follows them.
            line.append(backslashes * 2, L'\\');
            break;
        }
        // Backslashes stay literal unless a quote follows; then they double and one more escapes
        // the quote, so a\"b becomes a\\\"b.
        line.append(arg[i] == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        line += arg[i];
    }
    line += L'"';
}

bool MakePipe(Handle& parentEnd, Handle& childEnd, bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) {
        return false;
    }
    parentEnd = Handle(childReads ? write : read);
    childEnd = Handle(childReads ? read : write);
    // Clearing the parent end's inherit flag keeps the child from holding that end open too.
    return ::SetHandleInformation(parentEnd.get(), HANDLE_FLAG_INHERIT, 0) != 0;
}

}  // namespace varneth::platform::windows
