/*
 * Turns the UTF-8 name into UTF-16 with the Windows API and hands libarchive those characters; the
 * locale guard keeps no state here.
 */
#include <windows.h>

#include <archive_entry.h>

#include <string>

#include "utf8_pack_names.h"

namespace varneth::demo {

void SetUtf8EntryName(archive_entry* entry, const std::string& name) {
    const int size = static_cast<int>(name.size());
    std::wstring wide(static_cast<std::size_t>(size), L'\0');  // never more characters than bytes
    // With an explicit byte count no terminator is converted; a three-byte character such as
    // U+4E2D gives one unit, so length may fall below size.
    const int length = MultiByteToWideChar(CP_UTF8, 0, name.data(), size, wide.data(), size);
    // Trims the surplus units left by multi-byte characters.
    wide.resize(static_cast<std::size_t>(length));
    archive_entry_copy_pathname_w(entry, wide.c_str());
}

struct Utf8PackNames::Saved {};

Utf8PackNames::Utf8PackNames() = default;
Utf8PackNames::~Utf8PackNames() = default;

}  // namespace varneth::demo
