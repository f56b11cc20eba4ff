#pragma once
// While the demo writes a pack, libarchive takes the entries' UTF-8 names through the C locale on
// POSIX: the writing thread's locale is UTF-8 meanwhile, whatever the program's is. libarchive on
// Windows turns a UTF-8 name into characters through the ANSI code page, which loses every name
// that page cannot spell (and its zip writer then reads a null name): there the names go in as
// characters, and the guard does nothing. One side per platform.
#include <memory>
#include <string>

struct archive_entry;

namespace varneth::demo {

// The entry's name from UTF-8, in the form libarchive converts whole on this platform.
void SetUtf8EntryName(archive_entry* entry, const std::string& name);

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
