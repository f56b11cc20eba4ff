#pragma once
// Extraction writes only inside the folder the user chose, even while another process swaps a
// subfolder for a link during the run. Checking paths first and using them afterwards leaves a
// gap between the two; so the folder is held open and every step is taken relative to open
// folders: each subfolder is opened without following a link (a link in its place is refused)
// and created next to its parent's descriptor, and files are created and renamed inside the held
// folder (see PartFile). Linux calls (openat, mkdirat, renameat2); another system gets its own.
#include <filesystem>

#include "pack/pack_error.h"

namespace varneth::pack {

// An open folder, closed with its owner.
class FolderHandle {
  public:
    FolderHandle() = default;
    explicit FolderHandle(int fd) : fd_(fd) {}
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] bool open() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

class TargetFolder {
  public:
    // The folder itself is opened at the first use (a run creates it first) and held from then.
    explicit TargetFolder(std::filesystem::path folder) : path_(std::move(folder)) {}

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

    // Opens the folder `relative` below the target folder, creating the parts that are missing.
    // A part that is a link, or that is not a folder, is refused; ".." is refused.
    PackError OpenFolder(const std::filesystem::path& relative, FolderHandle& out);

  private:
    std::filesystem::path path_;
    FolderHandle root_;
};

}  // namespace varneth::pack
