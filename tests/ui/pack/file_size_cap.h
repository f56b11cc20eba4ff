#pragma once
// A cap on the size of the files this process and its children write, standing in for a full
// disk: POSIX has one (RLIMIT_FSIZE, a write beyond it fails with EFBIG); Windows has none, and a
// test that needs it skips there. Each side in a file of its own; the cap lasts while this lives.
#include <cstdint>
#include <memory>

namespace varneth::testing {

class FileSizeCap {
  public:
    explicit FileSizeCap(std::uint64_t bytes);
    ~FileSizeCap();
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

    static bool available();

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace varneth::testing
