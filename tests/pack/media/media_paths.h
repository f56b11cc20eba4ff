#pragma once
// Where the tests find the videos the build made (tests/pack/media/CMakeLists.txt) and the real
// recordings of ../shared/fixtures/real-media.
#include <filesystem>
#include <string_view>

#include "pack/system/utf8_path.h"

namespace varneth::pack::test {

inline std::filesystem::path TestMedia(std::string_view name) {
    return PathFromUtf8(VARNETH_TEST_MEDIA) / PathFromUtf8(name);
}

inline std::filesystem::path RealMedia(std::string_view name) {
    return PathFromUtf8(VARNETH_REAL_MEDIA) / PathFromUtf8(name);
}

}  // namespace varneth::pack::test
