#pragma once
// Extraction writes only inside the folder the user chose, even while another process swaps a
// subfolder for a link during the run. Checking paths first and using them afterwards leaves a
// gap between the two; so the folder is held open and every step is taken relative to open
// folders: each subfolder is opened without following a link (a link in its place is refused)
// and created next to its parent's descriptor, and files are created and renamed inside the held
// folder (see PartFile). The calls themselves are in native_files.h: openat and mkdirat on Linux,
// NtCreateFile relative to a folder handle on Windows.
//
// A run of thousands of entries in one subfolder opens that subfolder once: each folder, once
// opened (and checked not to be a link), is held for the run and handed out again. A folder
// swapped for a link after that is never followed: the held handle is the folder itself, wherever
// it was moved. Moving it takes the right to write in both places, which is the right to move the
// finished files as well: holding it for the run gives such a process nothing it did not have.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>

#include "pack/base/pack_error.h"
#include "pack/system/native_files.h"

namespace varneth::pack {

// An open folder, closed with its owner.
class FolderHandle {
  public:
    FolderHandle() = default;
    explicit FolderHandle(native::Handle handle) : handle_(handle) {}
    ~FolderHandle() { native::Close(handle_); }
    FolderHandle(FolderHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = native::kNoHandle;
    }
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    [[nodiscard]] native::Handle handle() const { return handle_; }
    [[nodiscard]] bool open() const { return handle_ != native::kNoHandle; }

  private:
    native::Handle handle_ = native::kNoHandle;
};

// A held folder, shared by the TargetFolder that opened it and the files being written in it: it
// stays open while either needs it.
using HeldFolder = std::shared_ptr<const FolderHandle>;

class TargetFolder {
  public:
    // The folder itself is opened at the first use (a run creates it first) and held from then.
    explicit TargetFolder(std::filesystem::path folder) : path_(std::move(folder)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Creates the folder and its missing parents, and holds it open; OpenFolder does it at its
    // first use otherwise.
    PackError Open();

    // Opens the folder `relative` below the target folder, creating the parts that are missing,
    // or hands out the one opened earlier. A part that is a link, or that is not a folder, is
    // refused when it is first opened; ".." is refused.
    PackError OpenFolder(const std::filesystem::path& relative, HeldFolder& out);

    // Lets go of the held folder `relative` and those below it: it went away (removed during the
    // run), and the next OpenFolder makes it again.
    void Forget(const std::filesystem::path& relative);

  private:
    struct Held {
        HeldFolder folder;
        std::uint64_t lastUse = 0;
    };
    HeldFolder Remember(const std::filesystem::path& relative, FolderHandle folder);

    std::filesystem::path path_;
    HeldFolder root_;
    // At most kMostHeld folders (by their relative path), the least used let go first: a pack of
    // thousands of folders never runs out of descriptors.
    static constexpr std::size_t kMostHeld = 64;
    std::map<std::filesystem::path, Held> held_;
    std::uint64_t uses_ = 0;
};

}  // namespace varneth::pack
