// Windows: the arguments are read as UTF-16 from the command line and made UTF-8; a console is
// switched to UTF-8 output. Standard output and error are binary, so that a script or the window
// reading the tool gets the same bytes as on Linux ("\n", not "\r\n").
#include <windows.h>
// After windows.h: shellapi.h needs its types.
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

}  // namespace varneth::pack::tool
