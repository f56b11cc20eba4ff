#pragma once
// Extraction writes only inside the folder the user chose, even while another process swaps a
// subfolder for a link during the run. Checking paths first and using them afterwards leaves a
// gap between the two; so the folder is held open and every step is taken relative to open
// folders: each subfolder is opened without following a link (a link in its place is refused)
// and created next to its parent's descriptor, and files are created and renamed inside the held
// folder (see PartFile). The calls themselves are in native_files.h: openat and mkdirat on Linux,
// NtCreateFile relative to a folder handle on Windows.
#include <filesystem>

#include "pack/native_files.h"
#include "pack/pack_error.h"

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

class TargetFolder {
  public:
    // The folder itself is opened at the first use (a run creates it first) and held from then.
    explicit TargetFolder(std::filesystem::path folder) : path_(std::move(folder)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Creates the folder and its missing parents, and holds it open; OpenFolder does it at its
    // first use otherwise.
    PackError Open();

    // Opens the folder `relative` below the target folder, creating the parts that are missing.
    // A part that is a link, or that is not a folder, is refused; ".." is refused.
    PackError OpenFolder(const std::filesystem::path& relative, FolderHandle& out);

  private:
    std::filesystem::path path_;
    FolderHandle root_;
};

}  // namespace varneth::pack
