#pragma once
// The calls on a file by its whole name, outside the extraction's held folders: what a reader asks
// of a pack before opening it, the name it opens the pack by, and the removal of a temporary file
// that a stopped child left behind. One file per system (files_by_name_posix.cpp,
// files_by_name_windows.cpp; CMake picks one). Mingw's runtime stops at 260 characters unless the
// system allows long paths, and refuses the "\\?\" form in its status calls; the Windows side asks
// the system itself, by the long form, so a pack deep in a folder opens anywhere.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace varneth::pack::native {

struct FileFacts {
    bool exists = false;     // the name leads to something; a link to nothing does not count
    bool regular = false;    // a file on disk, links followed: never a folder, a pipe or a device
    bool folder = false;     // a folder, links followed
    bool link = false;       // the name itself is a link (a reparse point on Windows)
    std::uint64_t size = 0;  // of a regular file
    // When its content last changed, in the system's own units: compared, never shown.
    std::uint64_t modified = 0;
};

FileFacts LookAtFile(const std::filesystem::path& file);

// The name to open `file` by for reading: its long form on Windows, the name itself elsewhere.
std::filesystem::path ReadableName(const std::filesystem::path& file);

// Removes the file `file` (a link is removed as itself).
std::error_code RemoveFile(const std::filesystem::path& file);

}  // namespace varneth::pack::native
