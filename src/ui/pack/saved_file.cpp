#include "ui/pack/saved_file.h"

#include <fstream>
#include <string>

#include "pack/system/files_by_name.h"

namespace varneth {

std::optional<pack::Sniffed> SniffHeadOf(const std::filesystem::path& file) {
    // The first 4 KB tell a pack by its magic bytes; the pack itself is never opened here, on
    // the window's side: a crafted stream can make the reading library run without end, and
    // only the pack window's capped child reads one. The system's own calls, by the long form:
    // mingw's runtime stops at 260 characters.
    std::ifstream in(pack::native::ReadableName(file), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    if (in.bad())
        return std::nullopt;
    head.resize(static_cast<std::size_t>(in.gcount()));
    return pack::SniffBytes(head);
}

SavedFileKind SniffSavedFile(const QString& path) {
    const std::filesystem::path file(path.toStdU16String());
    if (!pack::native::LookAtFile(file).regular)
        return SavedFileKind::Other;
    const std::optional<pack::Sniffed> sniffed = SniffHeadOf(file);
    return sniffed && pack::IsPack(sniffed->kind) ? SavedFileKind::Pack : SavedFileKind::Other;
}

}  // namespace varneth
