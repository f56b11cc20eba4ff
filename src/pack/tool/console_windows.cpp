// Windows: the arguments are read as UTF-16 from the command line and made UTF-8; a console is
// switched to UTF-8 output. Standard output and error are binary, so that a script or the window
// reading the tool gets the same bytes as on Linux ("\n", not "\r\n").
#include <windows.h>
// After windows.h: shellapi.h needs its types.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>

#include "console.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack::tool {

std::vector<std::string> Utf8Arguments(int, char**) {
    std::vector<std::string> out;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return out;
    }
    for (int i = 1; i < count; ++i) {
        out.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
    }
    LocalFree(wide);
    return out;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

bool ErrorsGoToATerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

void HoldOwnConsoleUntilAKey() {
    // The processes attached to the console: the tool alone means the system opened it for the
    // tool. Without a console (CREATE_NO_WINDOW, as the window runs it) the list is empty.
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1)
        return;
    // Read from the console itself: standard input may be anything.
    if (!_isatty(_fileno(stdout)) && !_isatty(_fileno(stderr)))
        return;
    std::fflush(stdout);
    std::fputs("\n按任意键关闭窗口…", stderr);
    std::fflush(stderr);
    _getwch();
}

}  // namespace varneth::pack::tool
