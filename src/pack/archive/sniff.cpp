/*
 * Tells what a file or a nested pack's copy holds by running SniffBytes on its first 4096 bytes.
 * Only for gzip, bzip2 or xz does it go further: libarchive's raw format unpacks the stream, and
 * the first 512 unpacked bytes set wrapsTar. A source that cannot be opened gives a default
 * Sniffed.
 */
#include "pack/archive/sniff.h"

#include <archive.h>

#include <memory>
#include <string>

#include "pack/archive/pack_source.h"
#include "pack/base/sniff_bytes.h"

namespace varneth::pack {

Sniffed SniffSource(const PackSource& source) {
    SourceBytes bytes(source);
    if (!bytes.ok()) {
        return {};
    }
    std::string head(4096, '\0');
    const std::int64_t got = bytes.ReadAt(0, head.data(), head.size());
    // ReadAt may return fewer bytes or a negative count; keeping only what was read means a failed
    // read sniffs an empty head.
    head.resize(got > 0 ? std::size_t(got) : 0);
    Sniffed out = SniffBytes(head);
    if (out.kind != FileKind::Gzip && out.kind != FileKind::Bzip2 && out.kind != FileKind::Xz) {
        return out;
    }
    // Look inside the stream: its first 512 bytes tell a tar from a single file.
    std::unique_ptr<CopyFeed> feed;  // declared first, so freed after the reader that reads it
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(),
                                                                  &archive_read_free);
    archive* a = reader.get();
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_format_raw(a);
    archive_entry* entry = nullptr;
    // When libarchive cannot open the stream or reach its only header, the result keeps
    // SniffBytes' kind with wrapsTar as it was.
    if (OpenArchiveSource(a, source, 16384, feed) != ARCHIVE_OK ||
        archive_read_next_header(a, &entry) != ARCHIVE_OK) {
        return out;
    }
    std::string inner(512, '\0');
    std::size_t filled = 0;
    // archive_read_data may return fewer bytes than asked, so the buffer is filled in turns; end
    // or error (n <= 0) leaves a shorter buffer, which is tested as it stands.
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

Sniffed SniffFile(const std::filesystem::path& file) {
    return SniffSource(PackSource::File(file));
}

}  // namespace varneth::pack
