/*
 * An inert cap: constructing changes nothing and available() says false, so dependent tests skip.
 */
#include "file_size_cap.h"

namespace varneth::testing {

struct FileSizeCap::Saved {};

FileSizeCap::FileSizeCap(std::uint64_t) {}
FileSizeCap::~FileSizeCap() = default;

bool FileSizeCap::available() {
    return false;
}

}  // namespace varneth::testing
