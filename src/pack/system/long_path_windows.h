#pragma once
// Windows only: a path in the form the system's calls take past 260 characters, "\\?\C:\..." or
// "\\?\UNC\server\...", made absolute and normal first (the form is taken literally). Shared by
// the extraction's file calls and the folder listing.
#include <filesystem>
#include <string>

namespace varneth::pack::native {

std::wstring LongForm(const std::filesystem::path& path);

}  // namespace varneth::pack::native
