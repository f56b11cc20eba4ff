#pragma once
// Entry names from a hostile pack, made safe to create inside a folder.
#include <filesystem>
#include <string>
#include <string_view>

namespace varneth::pack {

// One entry name made safe to create inside a folder: no "..", no absolute path or drive letter,
// backslashes as separators, no control characters, Windows' reserved names suffixed, each part
// at most 255 bytes of UTF-8. Flat unless keepFolders; never empty.
std::filesystem::path SafeRelativePath(std::string_view entryPath, bool keepFolders);
// The same with folders kept, as UTF-8 with '/' between the parts: for reading and naming,
// where a path would only be taken apart again.
std::string SafeRelativeUtf8(std::string_view entryPath);

}  // namespace varneth::pack
