#include "pack/encoding/encoding_detection.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>
#include <string>

#include "pack/encoding/utf8_validity.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

// uchardet settles within a few kilobytes of Chinese text, and per byte it costs many times what
// iconv does: a bounded sample keeps a 5 MB subtitle's decoding within the preview's budget.
constexpr std::size_t kSampleBytes = 64 * 1024;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

struct UchardetDeleter {
    void operator()(uchardet* detector) const { uchardet_delete(detector); }
};
using UchardetOwner = std::unique_ptr<uchardet, UchardetDeleter>;

bool Between(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

bool Plausible(std::size_t good, std::size_t bad) {
    return good > 0 && bad * 50 <= good;  // a damaged sequence in fifty is still that encoding
}

// UTF-16 without a mark, told by its zero bytes. Subtitle text is mostly ASCII (numbers, times,
// markup), whose UTF-16 has a zero in every other byte; no 8-bit encoding we read ever produces a
// zero byte in text. uchardet 0.0.7 does not report UTF-16 without a mark, and a UTF-16 text
// whose characters all lie below U+8000 is even valid UTF-8, so this runs before both.
std::optional<TextEncoding> Utf16ByZeroBytes(std::string_view bytes) {
    const std::size_t length = std::min(bytes.size(), kSampleBytes) & ~std::size_t{1};
    std::size_t zeroEven = 0, zeroOdd = 0;
    for (std::size_t i = 0; i < length; i += 2) {
        zeroEven += bytes[i] == '\0';
        zeroOdd += bytes[i + 1] == '\0';
    }
    const std::size_t units = length / 2;
    // An eighth of the units ASCII, and the other position rarely zero (U+4E00 "一" has a zero
    // low byte, so "never" would be too strict).
    if (units == 0)
        return std::nullopt;
    if (zeroOdd * 8 >= units && zeroEven * 4 <= zeroOdd)
        return TextEncoding::Utf16Le;
    if (zeroEven * 8 >= units && zeroOdd * 4 <= zeroEven)
        return TextEncoding::Utf16Be;
    return std::nullopt;
}

// Lines that hold a non-ASCII byte, up to kSampleBytes: an ASS header or the SRT timing lines
// tell uchardet nothing and would push the text it needs out of the sample. Cutting at a line
// feed never splits a character (no multi-byte encoding here uses 0x0A inside one); only the
// last line may be cut short.
std::string NonAsciiSample(std::string_view bytes) {
    std::string sample;
    std::size_t start = 0;
    while (start < bytes.size() && sample.size() < kSampleBytes) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(start, end - start);
        if (std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; }))
            sample.append(line.substr(0, kSampleBytes - sample.size()));
        start = end;
    }
    return sample;
}

// Whether the sample's non-ASCII bytes pair up as GB18030: two bytes, or four (lead, digit,
// lead, digit). Big5's pairs are a subset of these, so this says "double-byte Chinese".
bool PairsUpAsGb18030(std::string_view s) {
    const auto byte = [&](std::size_t i) {
        return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    };
    std::size_t good = 0, bad = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const unsigned char trail = byte(i + 1);
        const bool leadOk = Between(lead, 0x81, 0xFE);
        if (leadOk && (Between(trail, 0x40, 0x7E) || Between(trail, 0x80, 0xFE))) {
            ++good;
            i += 2;
        } else if (leadOk && Between(trail, 0x30, 0x39) && Between(byte(i + 2), 0x81, 0xFE) &&
                   Between(byte(i + 3), 0x30, 0x39)) {
            ++good;
            i += 4;
        } else {
            ++bad;
            ++i;  // the byte after a bad lead may be ASCII: read it as such
        }
    }
    return Plausible(good, bad);
}

TextEncoding FromUchardet(std::string_view sample) {
    const UchardetOwner detector(uchardet_new());
    std::string name;
    if (detector && uchardet_handle_data(detector.get(), sample.data(), sample.size()) == 0) {
        uchardet_data_end(detector.get());
        const char* charset = uchardet_get_charset(detector.get());
        name = text::AsciiUpper(charset != nullptr ? charset : "");
    }
    if (name == "GB18030" || name == "GB2312" || name == "GBK" || name == "HZ-GB-2312")
        return TextEncoding::Gb18030;
    if (name == "BIG5" || name == "BIG5-HKSCS" || name == "CP950")
        return TextEncoding::Big5;
    if (name == "SHIFT_JIS" || name == "CP932")
        return TextEncoding::ShiftJis;
    if (name == "EUC-KR" || name == "UHC" || name == "CP949")
        return TextEncoding::EucKr;
    if (name == "UTF-16BE")
        return TextEncoding::Utf16Be;
    if (name == "UTF-16" || name == "UTF-16LE")
        return TextEncoding::Utf16Le;
    // Western, or nothing of ours (EUC-JP, a Cyrillic code page, "" for too little to go on).
    // Subtitles from this site are Chinese: bytes that pair up as GB18030 are taken as such,
    // although Windows-1252 would decode them too. Western text rarely passes, since an accented
    // letter before a space, a comma or a line end breaks a pair.
    return PairsUpAsGb18030(sample) ? TextEncoding::Gb18030 : TextEncoding::Windows1252;
}

// UTF-8 with a little damage (a cut download, a stray byte) is still UTF-8: read as anything
// else, every one of its characters would be wrong.
bool MostlyUtf8(std::string_view sample) {
    const Utf8Fit fit = MeasureUtf8(sample);
    return Plausible(fit.sequences, fit.illFormed);
}

}  // namespace

std::size_t BomLength(std::string_view bytes, TextEncoding encoding) {
    const std::string_view bom = BomFor(encoding);
    return !bom.empty() && bytes.substr(0, bom.size()) == bom ? bom.size() : 0;
}

std::string_view BomFor(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return kUtf8Bom;
        case TextEncoding::Utf16Le:
            return kUtf16LeBom;
        case TextEncoding::Utf16Be:
            return kUtf16BeBom;
        default:
            return {};
    }
}

DetectedEncoding DetectEncoding(std::string_view bytes) {
    for (const TextEncoding withMark :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        if (const std::size_t length = BomLength(bytes, withMark); length > 0)
            return {withMark, length};
    }
    if (const auto utf16 = Utf16ByZeroBytes(bytes))
        return {*utf16, 0};
    if (IsValidUtf8(bytes))
        return {TextEncoding::Utf8, 0, true};
    const std::string sample = NonAsciiSample(bytes);
    if (MostlyUtf8(sample))
        return {TextEncoding::Utf8, 0};
    return {FromUchardet(sample), 0};
}

double Utf8Growth(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return 1.0;
        case TextEncoding::Windows1252:
            return 1.25;  // mostly ASCII; the buffer doubles if not
        default:
            return 1.5;  // two bytes become at most three
    }
}

}  // namespace varneth::pack
