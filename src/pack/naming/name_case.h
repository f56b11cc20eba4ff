#pragma once
// Names that differ only in letter case are one name to Windows (and to any case-insensitive file
// system, and to a folder extracted here once it is copied there). Extraction keeps its books on
// names through this key on every system, so two entries of one run never land on one file
// wherever the folder ends up.
#include <filesystem>
#include <string>
#include <string_view>

namespace varneth::pack {

// `utf8` with every letter in the case Windows compares names in. Bytes that are not UTF-8 stay
// as they are.
std::string FoldedNameCase(std::string_view utf8);

// The key of a path: the same for two paths Windows takes for the same file.
std::string FoldedPathKey(const std::filesystem::path& path);

}  // namespace varneth::pack
