#include "pack/archive/sniff.h"

#include <archive.h>

#include <fstream>
#include <memory>
#include <string>

#include "pack/archive/archive_file.h"
#include "pack/base/sniff_bytes.h"
#include "pack/system/files_by_name.h"

namespace varneth::pack {

Sniffed SniffFile(const std::filesystem::path& file) {
    // Only regular files: reading a pipe or a terminal could wait forever.
    if (!native::LookAtFile(file).regular) {
        return {};
    }
    std::ifstream in(native::ReadableName(file), std::ios::binary);
    if (!in) {
        return {};
    }
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    Sniffed out = SniffBytes(head);
    if (out.kind != FileKind::Gzip && out.kind != FileKind::Bzip2 && out.kind != FileKind::Xz) {
        return out;
    }
    // Look inside the stream: its first 512 bytes tell a tar from a single file.
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                  &archive_read_free);
    archive* a = reader.get();
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_format_raw(a);
    archive_entry* entry = nullptr;
    if (OpenArchiveFile(a, file.c_str(), 16384) != ARCHIVE_OK ||
        archive_read_next_header(a, &entry) != ARCHIVE_OK) {
        return out;
    }
    std::string inner(512, '\0');
    std::size_t filled = 0;
    while (filled < inner.size()) {
        const la_ssize_t n = archive_read_data(a, inner.data() + filled, inner.size() - filled);
        if (n <= 0) {
            break;
        }
        filled += std::size_t(n);
    }
    inner.resize(filled);
    out.wrapsTar = LooksLikeTarHeader(inner);
    return out;
}

}  // namespace varneth::pack
