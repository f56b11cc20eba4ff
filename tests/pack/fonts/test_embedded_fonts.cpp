// The [Fonts] section: the encoder and the reader are each other's inverse on every length of
// the short last group, both agree byte for byte with a real script that carries two fonts, and a
// section past its limits or with broken data is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "pack/fonts/embedded_fonts.h"

namespace varneth::pack {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string Section(std::string_view fonts, std::string_view lineEnd = "\n") {
    return "[Script Info]" + std::string(lineEnd) + std::string(lineEnd) + "[Fonts]" +
           std::string(lineEnd) + std::string(fonts) + std::string(lineEnd) + "[Events]" +
           std::string(lineEnd);
}

TEST(EmbeddedFonts, EncodeAndReadAreInverseOnEveryRemainder) {
    for (std::string_view lineEnd : {"\n", "\r\n"}) {
        for (std::size_t size : {0, 1, 2, 3, 4, 5, 59, 60, 61, 62, 1000}) {
            const std::string bytes = RandomBytes(size, static_cast<unsigned>(size));
            const std::string encoded = EncodeEmbeddedFont("a_0.ttf", bytes, lineEnd);
            const EmbeddedFonts read =
                ReadEmbeddedFonts(Section(encoded, lineEnd), FontBytes::Keep);
            ASSERT_EQ(read.fonts.size(), 1u) << size;
            EXPECT_EQ(read.fonts[0].fileName, "a_0.ttf");
            EXPECT_EQ(read.fonts[0].bytes, bytes) << size;
            EXPECT_EQ(read.fonts[0].size, size);
            // 60 bytes fill one line of 80 characters exactly; none is longer.
            std::size_t longest = 0;
            for (std::size_t at = encoded.find(lineEnd); at != std::string::npos;) {
                const std::size_t next = encoded.find(lineEnd, at + lineEnd.size());
                if (next != std::string::npos)
                    longest = std::max(longest, next - at - lineEnd.size());
                at = next;
            }
            EXPECT_EQ(longest,
                      std::min<std::size_t>(80, (size / 3) * 4 + (size % 3 ? size % 3 + 1 : 0)))
                << size;
        }
    }
}

// pysubs2's test script carries two fonts of EB Garamond; its lines may begin with "[".
TEST(EmbeddedFonts, AgreeWithARealScriptByteForByte) {
    const std::string script =
        ReadFile(std::filesystem::path(VARNETH_REAL_SUBTITLES) / "pysubs2.attached-fonts.ass");
    ASSERT_FALSE(script.empty());
    const EmbeddedFonts read = ReadEmbeddedFonts(script, FontBytes::Keep);
    ASSERT_TRUE(read.problem.empty()) << read.problem;
    ASSERT_EQ(read.fonts.size(), 2u);
    EXPECT_EQ(read.fonts[0].fileName, "EBGaramond08-Regular_0.ttf");
    EXPECT_EQ(read.fonts[1].fileName, "EBGaramond08-Italic_0.ttf");
    std::size_t from = script.find("fontname:");
    for (const EmbeddedFont& font : read.fonts) {
        EXPECT_TRUE(font.problem.empty()) << font.problem;
        EXPECT_EQ(font.size, font.bytes.size());
        // A TrueType font: its version, then a table count that its directory's size agrees with.
        ASSERT_GT(font.bytes.size(), 12u);
        EXPECT_EQ(font.bytes.substr(0, 4), std::string("\0\1\0\0", 4));
        const std::string encoded = EncodeEmbeddedFont(font.fileName, font.bytes);
        EXPECT_EQ(script.substr(from, encoded.size()), encoded) << font.fileName;
        from += encoded.size();
    }
    EXPECT_EQ(script.substr(from, 9), "\n[Events]");
    // Sizes alone hold no bytes and agree.
    const EmbeddedFonts sizes = ReadEmbeddedFonts(script, FontBytes::SizesOnly);
    ASSERT_EQ(sizes.fonts.size(), 2u);
    EXPECT_EQ(sizes.fonts[0].size, read.fonts[0].size);
    EXPECT_TRUE(sizes.fonts[0].bytes.empty());
}

TEST(EmbeddedFonts, RefusesWhatIsPastItsLimitsOrBroken) {
    const std::string font = EncodeEmbeddedFont("f.ttf", RandomBytes(600, 7));
    const EmbeddedFontLimits small{2, 700, 1300};
    struct Case {
        const char* why;
        std::string section;
        std::string problem;      // of the section
        std::string fontProblem;  // of the first font
    };
    const Case cases[] = {
        {"within the limits", font + font, "", ""},
        {"more fonts than allowed", font + font + font,
         "the [Fonts] section holds more than 2 fonts", ""},
        {"one font larger than allowed", EncodeEmbeddedFont("big.ttf", RandomBytes(800, 1)),
         "the font \"big.ttf\" is larger than 700 bytes", ""},
        {"all fonts together larger than allowed",
         EncodeEmbeddedFont("a.ttf", RandomBytes(650, 2)) +
             EncodeEmbeddedFont("b.ttf", RandomBytes(680, 3)),
         "the fonts of the [Fonts] section are larger than 1300 bytes together", ""},
        {"one endless line is counted as it goes",
         "fontname: long.ttf\n" + std::string(100000, '!'),
         "the font \"long.ttf\" is larger than 700 bytes", ""},
        {"a character outside the encoding", "fontname: bad.ttf\n!!!!abc!\n", "",
         "a line of its data holds characters the encoding never writes"},
        {"a lone last character", "fontname: odd.ttf\n!!!!!\n", "",
         "its data ends in a single character, which encodes no byte"},
        {"a name with no data", "fontname: empty.ttf\n", "", "no data"},
    };
    for (const Case& c : cases) {
        const EmbeddedFonts read = ReadEmbeddedFonts(Section(c.section), FontBytes::Keep, small);
        EXPECT_EQ(read.problem, c.problem) << c.why;
        if (!c.problem.empty()) {
            EXPECT_TRUE(read.fonts.empty()) << c.why;
            continue;
        }
        ASSERT_FALSE(read.fonts.empty()) << c.why;
        EXPECT_EQ(read.fonts[0].problem, c.fontProblem) << c.why;
    }
}

TEST(EmbeddedFonts, ASectionIsKnownByItsName) {
    // Encoded lines may begin with "[" and even end with "]": only a name no encoding writes ends
    // the section.
    struct Case {
        std::string_view line;
        bool header;
    } const cases[] = {
        {"[Events]", true},
        {"[V4+ Styles]", true},
        {"[Fonts]", true},
        {"[Aegisub Extradata]", true},
        {"[!VI(#-9($L/]", false},
        {"[9:/?E]", false},
        {"[]", false},
        {"Dialogue: x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAssSectionHeader(c.line), c.header) << c.line;
    // A font whose encoded line reads "[9:/?E]" keeps that line as data.
    const std::string script = Section("fontname: x.ttf\n[9:/?E]\n!!!!\n");
    const EmbeddedFonts read = ReadEmbeddedFonts(script, FontBytes::Keep);
    ASSERT_EQ(read.fonts.size(), 1u);
    EXPECT_EQ(read.fonts[0].size, 8u);
    EXPECT_TRUE(read.fonts[0].problem.empty());
    // Fonts of [Graphics] or of no section are not fonts.
    EXPECT_TRUE(
        ReadEmbeddedFonts("[Graphics]\nfilename: a.png\n!!!!\n", FontBytes::Keep).fonts.empty());
}

}  // namespace
}  // namespace varneth::pack
