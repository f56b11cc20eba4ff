#pragma once
// Decides what a downloaded file is from its first bytes, never from its name: a pack of one of the
// formats we read, a subtitle, a web page or other text that the site sent instead of a file, or
// something unknown. The download dialog uses it to refuse error pages and to offer the pack
// window. The bytes alone need no pack reader: SniffFile (archive/sniff.h) looks further,
// into a compressed stream.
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

// Zip, 7z, RAR, tar and the compressed streams: what the pack window opens.
[[nodiscard]] bool IsPack(FileKind kind);

// True when the first bytes are a bitmap subtitle (a VobSub MPEG program stream, a PGS stream):
// pictures, never to be read or rewritten as text, whatever the name says.
[[nodiscard]] bool IsBitmapSubtitle(std::string_view head);

// A ustar or old-style tar header block: the first 512 bytes of a tar.
[[nodiscard]] bool LooksLikeTarHeader(std::string_view head);

}  // namespace varneth::pack
