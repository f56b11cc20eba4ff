// Linux: arguments are the bytes given, UTF-8 in any usual locale; a terminal takes UTF-8 as is.
#include <unistd.h>

#include "console.h"

namespace varneth::pack::tool {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

void PrepareStandardStreams() {}

bool ErrorsGoToATerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void HoldOwnConsoleUntilAKey() {}  // a terminal here is always a shell's

}  // namespace varneth::pack::tool
