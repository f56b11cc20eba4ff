#include "utf8_pack_names.h"

namespace varneth::demo {

struct Utf8PackNames::Saved {};

Utf8PackNames::Utf8PackNames() = default;
Utf8PackNames::~Utf8PackNames() = default;

}  // namespace varneth::demo
