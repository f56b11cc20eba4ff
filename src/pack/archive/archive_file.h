#pragma once
// libarchive opens a file by its native name: wide on Windows, so that no name goes through the
// ANSI code page. The overload is picked by std::filesystem::path's own character type.
#include <archive.h>

#include <cstddef>

namespace varneth::pack {

inline int OpenArchiveFile(archive* reader, const char* file, std::size_t block) {
    return archive_read_open_filename(reader, file, block);
}
inline int OpenArchiveFile(archive* reader, const wchar_t* file, std::size_t block) {
    return archive_read_open_filename_w(reader, file, block);
}

}  // namespace varneth::pack
