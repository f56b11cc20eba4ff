#pragma once
// What the tests need to see the same files on both systems (system_files_windows.cpp,
// system_files_posix.cpp): a file locked by being held open, and a path past 260 characters.
#include <cstdint>
#include <filesystem>

namespace varneth::pack::testing {

// A file held open by "another program" that shares it with nobody: on Windows such a file cannot
// be replaced or removed. Linux has no such lock (held() is false there, and the tests that need
// one say so and stop).
class HeldOpen {
  public:
    explicit HeldOpen(const std::filesystem::path& file);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    [[nodiscard]] bool held() const { return handle_ != -1; }

  private:
    std::intptr_t handle_ = -1;
};

// `path` in a form the test's own file calls (std::filesystem, streams) reach past 260
// characters: "\\?\C:\..." on Windows, unchanged on Linux.
std::filesystem::path WithoutLengthLimit(const std::filesystem::path& path);

// Removes `folder` and everything in it, past 260 characters too: mingw's remove_all lists
// folders with the runtime's listing, which refuses the "\\?\" form.
void RemoveTree(const std::filesystem::path& folder);

}  // namespace varneth::pack::testing
