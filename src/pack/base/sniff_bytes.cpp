#include "pack/base/sniff_bytes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "text/ascii.h"

namespace varneth::pack {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// An old tar without the "ustar" magic is still told by its header checksum: the sum of the 512
// header bytes with the checksum field counted as spaces.

// Text of the head as single bytes: a UTF-16 head keeps its low bytes, so the markers below, all
// ASCII, are found in either byte order.
std::string AsciiView(std::string_view head) {
    if (StartsWith(head, "\xEF\xBB\xBF")) {
        return std::string(head.substr(3));
    }
    const bool le = StartsWith(head, "\xFF\xFE");
    const bool be = StartsWith(head, "\xFE\xFF");
    if (!le && !be) {
        return std::string(head);
    }
    std::string out;
    for (std::size_t i = 2; i + 1 < head.size(); i += 2) {
        const char lo = le ? head[i] : head[i + 1];
        const char hi = le ? head[i + 1] : head[i];
        out.push_back(hi == 0 ? lo : '\x7F');
    }
    return out;
}

std::string_view TrimLeft(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\r\n");
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// "00:00:01,000 --> 00:00:02,000" (a dot is tolerated in place of the comma).
bool LooksLikeTimingLine(std::string_view line) {
    if (line.size() < 12 || line.find("-->") == std::string_view::npos || line[2] != ':' ||
        line[5] != ':') {
        return false;
    }
    for (std::size_t at : {0, 1, 3, 4, 6, 7}) {
        if (line[at] < '0' || line[at] > '9') {
            return false;
        }
    }
    return true;
}

// "1" then a timing line; or a timing line first, as a file that lost its cue numbers has it and
// as the subtitle reader takes it.
bool LooksLikeSrt(std::string_view text) {
    const std::string_view number = FirstLine(text);
    if (LooksLikeTimingLine(number)) {
        return true;
    }
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789 \t") != std::string_view::npos ||
        !(number[0] >= '0' && number[0] <= '9')) {
        return false;
    }
    return LooksLikeTimingLine(FirstLine(TrimLeft(text.substr(number.size()))));
}

// MicroDVD "{1}{25}text", or a bitmap subtitle's picture stream.
bool LooksLikeSub(std::string_view raw, std::string_view text) {
    if (IsBitmapSubtitle(raw)) {
        return true;
    }
    if (text.size() < 4 || text[0] != '{') {
        return false;
    }
    const auto close = text.find('}');
    return close != std::string_view::npos && close > 1 && close + 1 < text.size() &&
           text[close + 1] == '{' &&
           text.substr(1, close - 1).find_first_not_of("0123456789") == std::string_view::npos;
}

SubtitleFormat SubtitleFormatOf(std::string_view raw, std::string_view text) {
    if (StartsWith(text, "WEBVTT")) {
        return SubtitleFormat::Vtt;
    }
    if (text::StartsWithAsciiNoCase(text, "[Script Info]") ||
        text::StartsWithAsciiNoCase(text, "[V4+ Styles]") ||
        text::StartsWithAsciiNoCase(text, "[V4 Styles]")) {
        return SubtitleFormat::Ass;
    }
    if (text::StartsWithAsciiNoCase(text, "<SAMI")) {
        return SubtitleFormat::Smi;
    }
    if (text::StartsWithAsciiNoCase(text, "# VobSub index file")) {
        return SubtitleFormat::Idx;
    }
    if (LooksLikeSrt(text)) {
        return SubtitleFormat::Srt;
    }
    if (LooksLikeSub(raw, text)) {
        return SubtitleFormat::Sub;
    }
    return SubtitleFormat::None;
}

// Text is what a server sends instead of a file: HTML, JSON, a "please log in" sentence. Control
// bytes other than white space mean binary data.
bool LooksLikeText(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f';
    });
}

}  // namespace

bool LooksLikeTarHeader(std::string_view head) {
    if (head.size() < 512 || head[0] == '\0') {
        return false;
    }
    if (head.substr(257, 5) == "ustar") {
        return true;
    }
    unsigned stored = 0;
    bool digits = false;
    for (int i = 148; i < 156; ++i) {
        const char c = head[i];
        if (c >= '0' && c <= '7') {
            stored = stored * 8 + unsigned(c - '0');
            digits = true;
        } else if (c != ' ' && c != '\0') {
            return false;
        }
    }
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i) {
        sum += (i >= 148 && i < 156) ? unsigned(' ') : static_cast<unsigned char>(head[i]);
    }
    return digits && sum == stored;
}

Sniffed SniffBytes(std::string_view head) {
    using namespace std::string_view_literals;
    Sniffed out;
    if (StartsWith(head, "PK\x03\x04"sv) || StartsWith(head, "PK\x05\x06"sv) ||
        StartsWith(head, "PK\x07\x08"sv)) {
        out.kind = FileKind::Zip;
    } else if (StartsWith(head, "7z\xBC\xAF\x27\x1C"sv)) {
        out.kind = FileKind::SevenZip;
    } else if (StartsWith(head, "Rar!\x1A\x07\x01\x00"sv)) {
        out.kind = FileKind::Rar5;
    } else if (StartsWith(head, "Rar!\x1A\x07\x00"sv)) {
        out.kind = FileKind::Rar4;
    } else if (StartsWith(head, "\x1F\x8B"sv)) {
        out.kind = FileKind::Gzip;
    } else if (StartsWith(head, "BZh"sv) && head.size() > 3 && head[3] >= '1' && head[3] <= '9') {
        out.kind = FileKind::Bzip2;
    } else if (StartsWith(head,
                          "\xFD"
                          "7zXZ\x00"sv)) {
        out.kind = FileKind::Xz;
    } else if (LooksLikeTarHeader(head)) {
        out.kind = FileKind::Tar;
    } else {
        const std::string ascii = AsciiView(head);
        const std::string_view text = TrimLeft(ascii);
        out.subtitle = SubtitleFormatOf(head, text);
        if (out.subtitle != SubtitleFormat::None) {
            out.kind = FileKind::Subtitle;
        } else if (LooksLikeText(ascii)) {
            out.kind = FileKind::WebPage;
        }
    }
    return out;
}

bool IsBitmapSubtitle(std::string_view head) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    // VobSub: an MPEG program stream, which opens with a pack header (or a bare PES start).
    if (head.size() >= 4 && byte(0) == 0 && byte(1) == 0 && byte(2) == 1 &&
        (byte(3) == 0xBA || byte(3) == 0xBD || byte(3) == 0xB3)) {
        return true;
    }
    // PGS: segments of "PG", two time stamps and a segment type.
    if (head.size() >= 11 && head.substr(0, 2) == "PG") {
        const unsigned char type = byte(10);
        return type == 0x14 || type == 0x15 || type == 0x16 || type == 0x17 || type == 0x80;
    }
    return false;
}

bool IsPack(FileKind kind) {
    switch (kind) {
        case FileKind::Zip:
        case FileKind::SevenZip:
        case FileKind::Rar4:
        case FileKind::Rar5:
        case FileKind::Tar:
        case FileKind::Gzip:
        case FileKind::Bzip2:
        case FileKind::Xz:
            return true;
        default:
            return false;
    }
}

}  // namespace varneth::pack
