#pragma once
// One entry's bytes as a reading hands them on (the preview's first bytes, a language guess): a
// plain value, so that the window, which reads no pack itself, can hold what its child read.
#include <string>

#include "pack/base/pack_error.h"

namespace varneth::pack {

struct EntryBytes {
    std::string bytes;
    bool truncated = false;  // the entry was longer than the bytes asked for
    PackError error;
};

}  // namespace varneth::pack
