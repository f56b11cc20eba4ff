#pragma once
// Decides what a downloaded file is from its bytes, never from its name: a pack of one of the
// formats we read, a subtitle, a web page or other text that the site sent instead of a file, or
// something unknown. The download dialog uses it to refuse error pages and to offer the pack
// window.
#include <filesystem>
#include <string_view>

namespace varneth::pack {

enum class FileKind {
    Zip,
    SevenZip,
    Rar4,
    Rar5,
    Tar,
    Gzip,  // gzip, bzip2, xz: `wrapsTar` says whether a tar is inside
    Bzip2,
    Xz,
    Subtitle,  // see SubtitleFormat
    WebPage,   // HTML, JSON or other text that is not a subtitle ("please log in")
    Unknown,
};

enum class SubtitleFormat { None, Srt, Ass, Vtt, Sub, Idx, Smi };

struct Sniffed {
    FileKind kind = FileKind::Unknown;
    bool wrapsTar = false;                           // Gzip, Bzip2, Xz only
    SubtitleFormat subtitle = SubtitleFormat::None;  // Subtitle only
};

// From the first bytes of a file (4 KB are plenty; fewer are fine). A compressed stream is
// reported without looking inside it: wrapsTar is false.
Sniffed SniffBytes(std::string_view head);
// From a file on disk; looks inside gzip, bzip2 and xz to tell a tar from a single file. An
// unreadable file is Unknown.
Sniffed SniffFile(const std::filesystem::path& file);

// Zip, 7z, RAR, tar and the compressed streams: what the pack window opens.
[[nodiscard]] bool IsPack(FileKind kind);

}  // namespace varneth::pack
