#pragma once
// The file-system calls extraction makes, each relative to a folder held open: the one place
// where Linux and Windows differ (native_files_posix.cpp, native_files_windows.cpp; CMake picks
// one). Handles are plain integers here: a descriptor on Linux, a HANDLE on Windows. Failures are
// std::error_code values that compare equal to std::errc conditions on both systems, so the
// callers decide what a failure means without knowing where they run.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace varneth::pack::native {

using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

void Close(Handle handle);

// A disk quota ran out: no std::errc names it.
bool IsQuotaExceeded(std::error_code code);

// Opens the chosen folder as it is, links on its way included (the user chose it), creating it
// and its missing parents first.
std::error_code OpenChosenFolder(const std::filesystem::path& folder, Handle& out);

// Opens the folder `name` (one part) inside `parent`, creating it when missing. `refused` is set
// when `name` is a link (a junction or any reparse point on Windows) or not a folder.
std::error_code OpenFolderBelow(Handle parent, const std::filesystem::path& name, Handle& out,
                                bool& refused);

// Creates the new file `name` inside `folder` for writing; fails with file_exists when taken.
std::error_code CreateNewFile(Handle folder, const std::filesystem::path& name, Handle& out);
std::error_code WriteAll(Handle file, std::string_view bytes);

// Reads up to `size` bytes at `offset` of `file`, leaving any file position alone: the count
// read, 0 at the end, -1 on an error.
std::int64_t ReadAt(Handle file, std::uint64_t offset, char* buffer, std::size_t size);

// Ends the writing: what a close can still report (a full disk on a network file system) is
// reported here. The file may stay open for MoveIntoPlace; `file` is kNoHandle once closed.
std::error_code FinishWriting(Handle& file);

// Gives the file `from` in `fromFolder` the name `to` in `toFolder`. Without `replace`, a taken
// name fails with file_exists and is left as it is. A target held open by another program fails
// with device_or_resource_busy.
std::error_code MoveIntoPlace(Handle& file, Handle fromFolder, const std::filesystem::path& from,
                              Handle toFolder, const std::filesystem::path& to, bool replace);

// Removes the file `name` in `folder` that `file` (open or kNoHandle) was written to.
void Discard(Handle& file, Handle folder, const std::filesystem::path& name);

}  // namespace varneth::pack::native
