#pragma once
// A failed system call as a pack error: what the user should hear of it.
#include <string_view>
#include <system_error>

#include "pack/base/pack_error.h"

namespace varneth::pack {

// A write failure as the user should hear of it: disk full, no permission (a file another program
// holds open among them), or any other.
PackError ErrorFromSystem(std::error_code code, std::string_view what);

}  // namespace varneth::pack
