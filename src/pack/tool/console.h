#pragma once
// What the tool takes from its console and gives to it, where Linux and Windows differ
// (console_posix.cpp, console_windows.cpp): its arguments as UTF-8 (Windows hands a narrow
// program its arguments in the ANSI code page, which cannot hold every name), output written as it
// is (UTF-8, lines ending in "\n") and shown as UTF-8 in a console, and whether messages go to a
// terminal (for the progress line).
#include <string>
#include <vector>

namespace varneth::pack::tool {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error pass the tool's bytes unchanged, and a console shows them as UTF-8.
void PrepareStandardStreams();

[[nodiscard]] bool ErrorsGoToATerminal();

// Before the tool ends: a console that is the tool's alone (Windows opened it for a pack dropped
// on the tool in the Explorer) would close at once with the listing in it, so the tool waits for
// a key. In a console of a shell's, under a script, or run by the window (no console), it never
// waits. Linux: nothing.
void HoldOwnConsoleUntilAKey();

}  // namespace varneth::pack::tool
