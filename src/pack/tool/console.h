#pragma once
// What the tool takes from its console and gives to it, where Linux and Windows differ
// (console_posix.cpp, console_windows.cpp): its arguments as UTF-8 (Windows hands a narrow
// program its arguments in the ANSI code page, which cannot hold every name), UTF-8 shown as such
// in a console, and whether messages go to a terminal (for the progress line).
#include <string>
#include <vector>

namespace varneth::pack::tool {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes a console show the UTF-8 the tool writes; nothing where there is none.
void ShowUtf8InConsole();

[[nodiscard]] bool ErrorsGoToATerminal();

}  // namespace varneth::pack::tool
