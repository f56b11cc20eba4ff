#pragma once
// While the demo writes a pack, libarchive takes the entries' UTF-8 names through the C locale on
// POSIX: the writing thread's locale is UTF-8 meanwhile, whatever the program's is. libarchive on
// Windows converts UTF-8 names itself, so there the guard does nothing. One side per platform.
#include <memory>

namespace varneth::demo {

class Utf8PackNames {
  public:
    Utf8PackNames();
    ~Utf8PackNames();
    Utf8PackNames(const Utf8PackNames&) = delete;
    Utf8PackNames& operator=(const Utf8PackNames&) = delete;

  private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

}  // namespace varneth::demo
