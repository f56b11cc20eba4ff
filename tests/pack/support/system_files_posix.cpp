// Linux: advisory locks bind no one, and a path has no length limit short of 4096 bytes.
#include "system_files.h"

namespace varneth::pack::testing {

HeldOpen::HeldOpen(const std::filesystem::path&) {}
HeldOpen::~HeldOpen() = default;

std::filesystem::path WithoutLengthLimit(const std::filesystem::path& path) {
    return path;
}

void RemoveTree(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace varneth::pack::testing
