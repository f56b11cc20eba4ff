#pragma once
// The entries of one folder, read one at a time: the one folder listing of the pack library, and
// the place where Linux and Windows differ (folder_listing_posix.cpp, folder_listing_windows.cpp;
// CMake picks one). The standard library's listing in mingw's runtime refuses a "\\?\" path and
// so stops at 260 characters unless the program and the system both allow long paths; the Windows
// side lists with FindFirstFileExW on the long form itself, which has no such limit.
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace varneth::pack {

enum class FolderState { Folder, Missing, NotAFolder, Unreadable };

class FolderListing {
  public:
    FolderListing() = default;
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Opens `folder` for listing; anything but Folder leaves nothing to list.
    FolderState Open(const std::filesystem::path& folder);

    // The next entry's name (one part, as the file system holds it), "." and ".." left out.
    // `regularFile` follows a link: a link to a file counts as the file. False at the end, or
    // on a failure, which error() then names.
    bool Next(std::filesystem::path& name, bool& regularFile);
    [[nodiscard]] std::error_code error() const { return error_; }

  private:
    std::filesystem::path folder_;
    std::intptr_t handle_ = -1;  // a DIR* on Linux, a find handle on Windows
    // Windows: the first entry comes with the opening, and waits here for the first Next (the
    // Linux side leaves these unused).
    [[maybe_unused]] bool pending_ = false;
    std::filesystem::path pendingName_;
    [[maybe_unused]] bool pendingRegular_ = false;
    std::error_code error_;
};

// What `folder` is now, by the same calls: a listing that failed midway asks it.
FolderState StateOfFolder(const std::filesystem::path& folder);

}  // namespace varneth::pack
