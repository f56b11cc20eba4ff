// The pack library's encodings read and written the same way on every platform. The rows are the
// places where ICU 72 alone, or glibc's iconv (which the library used before), would give another
// answer: what we do there is written here, with the other readings in the reason.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pack/encoding/encoding_converter.h"
#include "pack/encoding/encoding_detection.h"
#include "pack/encoding/subtitle_text.h"

namespace varneth::pack {
namespace {

// The bytes the decoder writes for each code it cannot map, which the rows' reasons call U+FFFD.
// Rows count how many appear: a four-byte form cut off at the end yields one, not one per byte.
constexpr const char* kUndefined = "\xEF\xBF\xBD";

// Each row gives the input bytes, the UTF-8 expected from them and whether decoding should stay
// exact; `why` names the row when an expectation fails.
TEST(EncodingConverter, DecodesAsTheTableSays) {
    const struct {
        TextEncoding encoding;
        std::string bytes;
        std::string utf8;
        // In every row, false exactly when the expected text holds kUndefined, and true otherwise,
        // even where a byte becomes private use.
        bool exact;
        const char* why;
    } cases[] = {
        {TextEncoding::Gb18030, "\xD6\xD0\x81\x30\x81\x30", "中\u0080", true,
         "two-byte and four-byte forms"},
        {TextEncoding::Gb18030, "\x95\x32\x82\x36\x94\x39\xC1\x30", "𠀀🎬", true,
         "four-byte forms of characters beyond the BMP"},
        {TextEncoding::Gb18030, "\xA6\xD9\xFE\x59\xFE\x51", "︐龴𠂇", true,
         "codes ICU 72 reads as private use (U+E78D, U+E81E, U+E816): the characters, as glibc"},
        {TextEncoding::Gb18030, "\x84\x31\x82\x36\x82\x35\x90\x37", "︐龴", true,
         "ICU 72's four-byte forms of the same characters, which glibc calls undefined"},
        {TextEncoding::Gb18030,
         std::string("a\x81\x20"
                     "b\x80\xFF",
                     6),
         std::string("a") + kUndefined + " b" + kUndefined + kUndefined, false,
         "a lead byte without its trail, and bytes no code starts with"},
        {TextEncoding::Gb18030, "a\x81\x30\x81", std::string("a") + kUndefined, false,
         "a four-byte form cut off at the end: one U+FFFD (glibc: one per byte tried)"},
        {TextEncoding::Big5, "\xA4\xA4\xF9\xD6", "中碁", true, "Big5 and its ETEN extension"},
        {TextEncoding::Big5, "\x88\x40\x81\x40", std::string(kUndefined) + kUndefined, false,
         "HKSCS and user-defined codes: ICU reads private use, glibc U+FFFD and then the trail "
         "byte as ASCII; one U+FFFD per code here"},
        {TextEncoding::Big5, "\xC6\xA1\xFF", std::string(kUndefined) + kUndefined, false,
         "the ETEN user-defined row (both libraries: private use) and 0xFF (ICU: U+F8F8)"},
        {TextEncoding::ShiftJis, "\x1A\x1C\x7F\x82\xA0",
         "\x1A\x1C\x7F"
         "あ",
         true, "control bytes stay themselves (ICU's table permutes them)"},
        {TextEncoding::ShiftJis, "\x80\xA0\xF0\x40",
         std::string(kUndefined) + kUndefined + "\uE000", false,
         "0x80 and 0xA0 are undefined (ICU: U+001A); user-defined codes are private use in "
         "both libraries"},
        {TextEncoding::EucKr, "\xB0\xA1\x81\x41", "가갂", true, "EUC-KR and code page 949's own"},
        {TextEncoding::EucKr, "\x80\xC9\xA1", std::string(kUndefined) + kUndefined, false,
         "0x80 (ICU: U+0080) and a user-defined code (glibc: U+E000)"},
        {TextEncoding::Windows1252, "\x80\xE9\x81", std::string("€é") + kUndefined, false,
         "a byte the code page leaves undefined (ICU: U+0081)"},
        {TextEncoding::Utf16Le, std::string("\x00\xD8\x41\x00\x42", 5),
         std::string(kUndefined) + "A" + kUndefined, false,
         "a lone surrogate and a cut unit, and the text stays aligned"},
    };
    for (const auto& c : cases) {
        // The converter is opened by the name ConverterName gives each encoding, so the test goes
        // through the same name mapping the library uses.
        EncodingConverter converter(ConverterName(c.encoding));
        // An invalid converter decodes to nothing, so continuing would only add misleading
        // mismatches; ASSERT ends the test at the first such row.
        ASSERT_TRUE(converter.valid()) << c.why;
        // Starts true so that only the decoder can clear it; a row expecting false therefore
        // proves the decoder reported a replacement.
        bool exact = true;
        EXPECT_EQ(converter.DecodeToUtf8(c.bytes, exact), c.utf8) << c.why;
        EXPECT_EQ(exact, c.exact) << c.why;
    }
}

// EncodeStrict yields no bytes, rather than a substitute, when the character's bytes would not
// decode back to it. U+E78D is refused in GB18030 because its bytes now decode as U+FE10.
TEST(EncodingConverter, EncodesOnlyWhatReadsBack) {
    const struct {
        TextEncoding encoding;
        std::string utf8;
        std::optional<std::string> bytes;
        const char* why;
    } cases[] = {
        {TextEncoding::Gb18030, "中𠀀🎬", "\xD6\xD0\x95\x32\x82\x36\x94\x39\xC1\x30",
         "two-byte and four-byte forms"},
        {TextEncoding::Gb18030, "︐龴𠂇", "\xA6\xD9\xFE\x59\xFE\x51",
         "the two bytes glibc writes (ICU 72 alone: four-byte forms)"},
        {TextEncoding::Gb18030, "\uE78D", std::nullopt,
         "a private-use character whose bytes now read as U+FE10"},
        {TextEncoding::Big5, "简", std::nullopt, "a character Big5 lacks"},
        {TextEncoding::Big5, "\uEEB8", std::nullopt, "private use (ICU alone: 0x8140)"},
        {TextEncoding::ShiftJis,
         "\x1A\x7F"
         "あ",
         "\x1A\x7F\x82\xA0", "control bytes as they are"},
        {TextEncoding::EucKr, "가갂", "\xB0\xA1\x81\x41", "code page 949"},
        {TextEncoding::Windows1252, "€é", "\x80\xE9", "Windows-1252"},
        {TextEncoding::Windows1252, "\u0081", std::nullopt, "a C1 control (ICU alone: 0x81)"},
        {TextEncoding::Utf16Le, "a🎬", std::string("a\x00\x3C\xD8\xAC\xDF", 6), "no mark"},
    };
    for (const auto& c : cases) {
        EncodingConverter converter(ConverterName(c.encoding));
        ASSERT_TRUE(converter.valid()) << c.why;
        // Optionals compare equal when both are empty or both hold the same bytes, so a nullopt
        // row fails if any bytes at all come out.
        EXPECT_EQ(converter.EncodeStrict(c.utf8), c.bytes) << c.why;
    }
}

// The expected text keeps the three control bytes as they are, and reads 0xE6 and 0x80 as the
// characters shown before ".srt".
TEST(EncodingConverter, ZipNamesInCodePage437ReadAsDosWroteThem) {
    // ICU's table permutes the controls and reads 0xE6 as the Greek mu.
    EncodingConverter converter("ibm-437");
    bool exact = true;
    EXPECT_EQ(converter.DecodeToUtf8("\x1A\x1C\x7F\xE6\x80.srt", exact),
              "\x1A\x1C\x7F"
              "µÇ.srt");
    // Every byte of this name is defined in code page 437, so nothing was replaced.
    EXPECT_TRUE(exact);
}

// An unknown name gives a converter that reports invalid, decodes to an empty string with exact
// cleared, and encodes to an empty optional.
TEST(EncodingConverter, UnknownEncodingIsInvalidAndDecodesToNothing) {
    EncodingConverter converter("no-such-encoding");
    EXPECT_FALSE(converter.valid());
    bool exact = true;
    EXPECT_TRUE(converter.DecodeToUtf8("abc", exact).empty());
    EXPECT_FALSE(exact);
    EXPECT_FALSE(converter.EncodeStrict("abc"));
}

}  // namespace
}  // namespace varneth::pack
