#include "ui/pack/saved_file.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "pack/base/sniff_bytes.h"
#include "pack/system/files_by_name.h"

namespace varneth {

SavedFileKind SniffSavedFile(const QString& path) {
    // The first 4 KB tell a pack by its magic bytes; the pack itself is never opened here, on
    // the window's thread: a crafted stream can make the reading library run without end, and
    // only the pack window's capped child reads one.
    const std::filesystem::path file(path.toStdU16String());
    // The system's own calls, by the long form: mingw's runtime stops at 260 characters.
    if (!pack::native::LookAtFile(file).regular)
        return SavedFileKind::Other;
    std::ifstream in(pack::native::ReadableName(file), std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return pack::IsPack(pack::SniffBytes(head).kind) ? SavedFileKind::Pack : SavedFileKind::Other;
}

}  // namespace varneth
