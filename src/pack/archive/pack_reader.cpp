#include "pack/archive/pack_reader.h"

#include <archive_entry.h>

#include <cerrno>
#include <cstring>

#include "pack/archive/sniff.h"
#include "pack/archive/zip_directory.h"
#include "pack/system/files_by_name.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

// A directory of 10,000 entries with names of 255 bytes takes about 3 MB; a larger one is hostile.
constexpr std::uint64_t kMaxZipDirectoryBytes = 16ull << 20;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// UTF-8 from libarchive's wide form (UTF-16 on Windows, UTF-32 elsewhere).
std::string WideName(const wchar_t* wide) {
    if (wide == nullptr) {
        return {};
    }
    try {
        return Utf8FromPath(std::filesystem::path(std::wstring(wide)));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

PackReader::~PackReader() {
    if (reader_ != nullptr) {
        archive_read_free(reader_);
    }
}

PackError PackReader::Open(const PackSource& source, std::string_view displayName,
                           std::uint64_t maxEntries) {
    if (const std::filesystem::path* file = source.file(); file != nullptr) {
        const native::FileFacts facts = native::LookAtFile(*file);
        if (!facts.exists) {
            return error_ = {PackErrorKind::NotFound, "no such file: " + Utf8FromPath(*file)};
        }
        // A pipe, a terminal or a device is never read: it could wait forever (standard input).
        if (!facts.regular) {
            return error_ = {PackErrorKind::Unsupported,
                             "not a regular file: " + Utf8FromPath(*file)};
        }
    }
    const Sniffed sniffed = SniffSource(source);
    reader_ = archive_read_new();
    if (reader_ == nullptr) {
        return error_ = {PackErrorKind::Io, "out of memory"};
    }
    switch (sniffed.kind) {
        case FileKind::Zip:
            if (const ZipDirectorySize declared = ReadZipDirectorySize(source, maxEntries);
                !declared.verified) {
                // An end record that does not agree with the file: libarchive might load another
                // directory than the one checked, so the zip is read forward, entry by entry.
                archive_read_support_format_zip_streamable(reader_);
            } else if (declared.entries > maxEntries || declared.bytes > kMaxZipDirectoryBytes) {
                return error_ = {PackErrorKind::LimitReached,
                                 "the zip declares " + std::to_string(declared.entries) +
                                     " entries in " + std::to_string(declared.bytes) + " bytes"};
            } else {
                archive_read_support_format_zip(reader_);
            }
            break;
        case FileKind::SevenZip:
            archive_read_support_format_7zip(reader_);
            break;
        case FileKind::Rar4:
            archive_read_support_format_rar(reader_);
            break;
        case FileKind::Rar5:
            archive_read_support_format_rar5(reader_);
            break;
        case FileKind::Tar:
            archive_read_support_format_tar(reader_);
            break;
        case FileKind::Gzip:
        case FileKind::Bzip2:
        case FileKind::Xz:
            archive_read_support_filter_gzip(reader_);
            archive_read_support_filter_bzip2(reader_);
            archive_read_support_filter_xz(reader_);
            if (sniffed.wrapsTar) {
                archive_read_support_format_tar(reader_);
            } else {
                archive_read_support_format_raw(reader_);
                single_ = true;
            }
            break;
        case FileKind::Subtitle:
            archive_read_support_format_raw(reader_);
            single_ = true;
            break;
        case FileKind::WebPage:
            return error_ = {PackErrorKind::Unsupported, "a web page or other text, not a pack"};
        case FileKind::Unknown:
            return error_ = {PackErrorKind::Unsupported, "not a pack of a format we read"};
    }
    kind_ = sniffed.kind;
    if (single_) {
        singleName_ = std::string(displayName);
        // A compressed single file is named without its compression's extension.
        for (std::string_view ext : {".gz", ".bz2", ".xz"}) {
            if (sniffed.kind != FileKind::Subtitle && singleName_.size() > ext.size() &&
                singleName_.ends_with(ext)) {
                singleName_.resize(singleName_.size() - ext.size());
            }
        }
    }
    // Large blocks: fewer reads, and the zip and 7z readers seek within the file.
    if (OpenArchiveSource(reader_, source, 64 * 1024, feed_) != ARCHIVE_OK) {
        return Fail(PackErrorKind::Damaged);
    }
    opened_ = true;
    return {};
}

bool PackReader::Next(RawEntry& entry) {
    if (!usable()) {
        return false;
    }
    archive_entry* header = nullptr;
    const int r = archive_read_next_header(reader_, &header);
    if (r == ARCHIVE_EOF) {
        return false;
    }
    if (r < ARCHIVE_WARN) {
        Fail(PackErrorKind::Damaged);
        return false;
    }
    const char* name = archive_entry_pathname(header);
    if (single_) {
        entry.name = singleName_;
    } else if (name != nullptr) {
        entry.name = name;
    } else if (const char* utf8 = archive_entry_pathname_utf8(header); utf8 != nullptr) {
        entry.name = utf8;
    } else {
        // Windows: a name stored as Unicode (7z) is there only in its wide form in the "C" locale.
        entry.name = WideName(archive_entry_pathname_w(header));
    }
    switch (archive_entry_filetype(header)) {
        case AE_IFREG:
            entry.kind = EntryKind::File;
            break;
        case AE_IFDIR:
            entry.kind = EntryKind::Folder;
            break;
        case AE_IFLNK:
            entry.kind = EntryKind::Link;
            break;
        default:
            entry.kind = EntryKind::Other;
            break;
    }
    // A hard link entry is a regular file type with a link target: it is a link to us.
    if (entry.kind == EntryKind::File && archive_entry_hardlink(header) != nullptr) {
        entry.kind = EntryKind::Link;
    }
    entry.size = archive_entry_size_is_set(header) && archive_entry_size(header) > 0
                     ? std::uint64_t(archive_entry_size(header))
                     : 0;
    entry.encrypted = archive_entry_is_encrypted(header) != 0;
    return true;
}

std::int64_t PackReader::Read(char* buffer, std::size_t size) {
    if (!usable()) {
        return -1;
    }
    const la_ssize_t n = archive_read_data(reader_, buffer, size);
    if (n < 0) {
        Fail(PackErrorKind::Damaged);
        return -1;
    }
    return n;
}

std::uint64_t PackReader::consumed() const {
    // Only an opened handle has filters to ask; a failed open may have freed them.
    const la_int64_t n = opened_ ? archive_filter_bytes(reader_, -1) : 0;
    return n > 0 ? std::uint64_t(n) : 0;
}

PackError PackReader::Fail(PackErrorKind fallback) {
    const char* message = archive_error_string(reader_);
    const std::string text = message != nullptr ? message : "damaged or truncated pack data";
    const int code = archive_errno(reader_);
    PackErrorKind kind = fallback;
    // An encrypted directory fails with no message; libarchive still knows it was encryption.
    // Only an opened handle is asked: after a failed open its format may point at freed state.
    if (Contains(text, "ncrypt") || Contains(text, "assphrase") || Contains(text, "ecrypt") ||
        (opened_ && archive_read_has_encrypted_entries(reader_) > 0)) {
        kind = PackErrorKind::Encrypted;
    } else if (Contains(text, "nsupported") || Contains(text, "not supported") ||
               Contains(text, "Unrecognized archive format")) {
        kind = PackErrorKind::Unsupported;
    } else if (code == ENOENT) {
        kind = PackErrorKind::NotFound;
    } else if (code == EACCES || code == EPERM) {
        kind = PackErrorKind::NoPermission;
    } else if (code == ENOMEM) {
        kind = PackErrorKind::TooCostly;  // under the reader's memory cap, a pack that wants more
    }
    error_ = {kind, text};
    return error_;
}

}  // namespace varneth::pack
