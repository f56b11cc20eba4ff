// Windows: the user's temporary folder (%TEMP%, inside the profile) is already the user's alone,
// and a new file there takes the folder's access list, so no access list of its own is needed.
// By its wide name: never through the ANSI code page.
#include <cstdio>

#include "pack/child/plan_file.h"

namespace varneth::pack {

std::FILE* CreateUserOnlyFile(const std::filesystem::path& file) {
    // "x": never an existing file, nor one a link points to.
    return ::_wfopen(file.c_str(), L"wbx");
}

}  // namespace varneth::pack
