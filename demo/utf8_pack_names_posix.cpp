/*
 * Hands libarchive the name as UTF-8 and, for each Utf8PackNames object's lifetime, switches only
 * the calling thread to C.UTF-8, restoring the earlier locale on destruction.
 */
#include <archive_entry.h>
#include <locale.h>

#include "utf8_pack_names.h"

namespace varneth::demo {

void SetUtf8EntryName(archive_entry* entry, const std::string& name) {
    archive_entry_set_pathname_utf8(entry, name.c_str());
}

struct Utf8PackNames::Saved {
    locale_t utf8;
    locale_t previous;
};

Utf8PackNames::Utf8PackNames() {
    const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    // Without C.UTF-8, saved_ stays empty and the destructor changes nothing.
    if (utf8)
        saved_.reset(new Saved{utf8, uselocale(utf8)});
}

Utf8PackNames::~Utf8PackNames() {
    if (saved_) {
        // Restored before freeing, as the freed locale must not still be current.
        uselocale(saved_->previous);
        freelocale(saved_->utf8);
    }
}

}  // namespace varneth::demo
