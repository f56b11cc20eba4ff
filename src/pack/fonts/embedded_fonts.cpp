/*
 * Reads and writes the font data of an ASS/SSA script's [Fonts] section. ReadEmbeddedFonts goes
 * line by line, and inside [Fonts] each "fontname:" line starts an EmbeddedFont that a FontDecoder
 * fills from the lines after it. A part-filled group of four characters carries over line ends.
 * Sizes are checked against the limits after every piece of a line, and any breach drops all fonts
 * and keeps only the reason. EncodeEmbeddedFont writes the same format.
 */
#include "pack/fonts/embedded_fonts.h"

#include <algorithm>
#include <optional>

#include "pack/subtitle/ass_syntax.h"
#include "pack/subtitle/subtitle_clock.h"
#include "text/ascii.h"

namespace varneth::pack {
namespace {

constexpr std::size_t kLineLength = 80;
// '!' is 33 and '`' is 96, the 64 values 0 to 63; small letters and space fall outside, which is
// how IsAssSectionHeader tells a header from data.
constexpr char kFirst = '!', kLast = '`';  // 6 bits plus 33
constexpr std::string_view kFontName = "fontname:";
// Decoding a line in 64 KiB pieces lets the limits be checked after each piece rather than after a
// line of any length.
constexpr std::size_t kPiece = 64 * 1024;

bool IsEncoded(char c) {
    return c >= kFirst && c <= kLast;
}

// Whole mebibytes print as "N MB", anything else in bytes: 64 << 20 gives "64 MB", 1000 gives
// "1000 bytes".
std::string SizeText(std::uint64_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// One font's lines, decoded group by group as they come, its size counted before it is held.
class FontDecoder {
  public:
    // Holds a reference into result.fonts, so that vector must not grow while the decoder lives.
    FontDecoder(EmbeddedFont& font, FontBytes keep) : font_(font), keep_(keep) {}

    // False when the line holds a character no encoding writes.
    bool Add(std::string_view line) {
        for (char c : line) {
            if (!IsEncoded(c))
                return false;
            group_[filled_++] = static_cast<unsigned char>(c - kFirst);
            if (filled_ == 4)
                Flush();
        }
        return true;
    }

    // The size once the short last group is counted; a lone character is no byte at all.
    std::uint64_t SizeAtEnd() const { return font_.size + (filled_ > 1 ? filled_ - 1 : 0); }
    bool LoneLastCharacter() const { return filled_ == 1; }

    void Finish() {
        if (filled_ > 1)
            Flush();
        filled_ = 0;
    }

  private:
    void Flush() {
        // Four 6-bit values make a 24-bit number, missing ones counting as zero; n characters give
        // n - 1 bytes, highest first. For "11" (16, 16): 16 << 18 | 16 << 12 is 0x410000, whose
        // one byte is 0x41.
        const unsigned value = (group_[0] << 18) | (group_[1] << 12) |
                               (filled_ > 2 ? group_[2] << 6 : 0) | (filled_ > 3 ? group_[3] : 0);
        const std::size_t count = filled_ - 1;
        for (std::size_t i = 0; i < count; ++i) {
            if (keep_ == FontBytes::Keep)
                font_.bytes.push_back(static_cast<char>((value >> (16 - 8 * i)) & 0xFF));
        }
        font_.size += count;
        filled_ = 0;
    }

    EmbeddedFont& font_;
    FontBytes keep_;
    unsigned group_[4] = {};
    std::size_t filled_ = 0;
};

}  // namespace

// '[' and ']' are themselves encoded characters, so brackets alone prove nothing; only a character
// outside '!' to '`', like the small letters of "[Fonts]", does. "[ABC]" is read as data.
bool IsAssSectionHeader(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    for (char c : line)
        if (!IsEncoded(c))
            return true;
    return false;
}

EmbeddedFonts ReadEmbeddedFonts(std::string_view utf8, FontBytes keep,
                                const EmbeddedFontLimits& limits) {
    EmbeddedFonts result;
    bool inFonts = false;
    std::optional<FontDecoder> decoder;
    bool malformed = false;
    std::uint64_t sectionBytes = 0;

    // Looks for a lone trailing character before Finish, which clears the group; a font with a
    // problem stays listed with its reason.
    const auto finishFont = [&] {
        if (!decoder)
            return;
        EmbeddedFont& font = result.fonts.back();
        if (malformed)
            font.problem = "a line of its data holds characters the encoding never writes";
        else if (decoder->LoneLastCharacter())
            font.problem = "its data ends in a single character, which encodes no byte";
        decoder->Finish();
        decoder.reset();
        malformed = false;
        if (font.size == 0 && font.problem.empty())
            font.problem = "no data";
        sectionBytes += font.size;
    };
    const auto refuse = [&](std::string why) {
        result.fonts.clear();
        result.problem = std::move(why);
        return result;
    };

    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t eol = LineEndAt(utf8, pos);
        const std::string_view line = TrimAssSpaces(utf8.substr(pos, eol - pos));
        pos = eol + LineEndLength(utf8, eol);
        if (IsAssSectionHeader(line)) {
            finishFont();
            inFonts = text::EqualsAsciiNoCase(line, "[Fonts]");
            continue;
        }
        if (!inFonts || line.empty())
            continue;
        if (line.substr(0, kFontName.size()) == kFontName) {
            // The old decoder must be gone before push_back, which may move the font it refers to.
            finishFont();
            // Checked before adding, so with 256 the 257th "fontname:" line is refused.
            if (result.fonts.size() == limits.maxFonts)
                return refuse("the [Fonts] section holds more than " +
                              std::to_string(limits.maxFonts) + " fonts");
            result.fonts.push_back(
                {std::string(TrimAssSpaces(line.substr(kFontName.size()))), 0, {}, {}});
            decoder.emplace(result.fonts.back(), keep);
            continue;
        }
        if (!decoder)
            continue;  // lines before the first name belong to no font
        // A piece at a time: one endless line is held to the limits as well as many lines.
        for (std::size_t at = 0; at < line.size(); at += kPiece) {
            if (!decoder->Add(line.substr(at, kPiece)))
                malformed = true;
            const std::uint64_t size = decoder->SizeAtEnd();
            if (size > limits.maxFontBytes)
                return refuse("the font \"" + result.fonts.back().fileName + "\" is larger than " +
                              SizeText(limits.maxFontBytes));
            if (sectionBytes + size > limits.maxSectionBytes)
                return refuse("the fonts of the [Fonts] section are larger than " +
                              SizeText(limits.maxSectionBytes) + " together");
        }
    }
    finishFont();
    return result;
}

std::string EncodeEmbeddedFont(std::string_view fileName, std::string_view bytes,
                               std::string_view lineEnd) {
    std::string out;
    out.reserve(fileName.size() + 16 + bytes.size() / 3 * 4 + bytes.size() / 60 * 2 + 8);
    out.append(kFontName).append(" ").append(fileName).append(lineEnd);
    std::size_t onLine = 0;
    const auto put = [&](unsigned sixBits) {
        out.push_back(static_cast<char>(kFirst + (sixBits & 0x3F)));
        if (++onLine == kLineLength) {
            out.append(lineEnd);
            onLine = 0;
        }
    };
    // Each 3-byte group, zero-padded when short, gives count + 1 characters: 1 byte gives 2, 2
    // give 3, 3 give 4; byte 0x41 alone becomes "11".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k)
            value = (value << 8) | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k <= count; ++k)
            put(value >> (18 - 6 * k));
    }
    // A part-filled last line still gets its line end; no bytes at all give only the name line.
    if (onLine > 0)
        out.append(lineEnd);
    return out;
}

}  // namespace varneth::pack
