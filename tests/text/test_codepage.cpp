// Conversions between UTF-8 / UTF-16 and code page 936 (glibc's table, which is Windows').
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "text/codepage.h"

namespace varneth {
namespace {

TEST(CodePage, Utf8ToLocalText) {
    // Cases with a zero byte inside are built with an explicit length, since a plain literal would
    // stop at the zero; the expected text ends at that zero, and a sequence cut off just before it
    // still gives one "?".
    const struct {
        std::string utf8;
        const char* local;
        const char* why;
    } cases[] = {
        {"", "", "empty body"},
        {"<a href=\"x.htm\">", "<a href=\"x.htm\">", "ASCII unchanged"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4", "中文"},
        {"\xE2\x82\xAC", "\x80", "the euro sign is the single byte 0x80"},
        {"\xE3\x80\x80", "\xA1\xA1", "the ideographic space"},
        {"\xC4\x81", "\xA8\xA1", "a two-byte UTF-8 character (a with macron)"},
        {"a\xED\x95\x9C"
         "b",
         "a?b", "Hangul, which code page 936 lacks"},
        {"\xF0\x9F\x98\x80", "?", "a character beyond the BMP is one \"?\""},
        {"\xC4\x80\xE4\xB8\xAD", "?\xD6\xD0", "A with macron lacks; the next one converts"},
        {"a\xFF"
         "b",
         "a?b", "an invalid byte becomes U+FFFD, which becomes \"?\""},
        {"\xE4\xB8", "?", "a sequence cut off at the end"},
        {"\xE4\xB8"
         "a",
         "?a", "a cut-off sequence before ASCII"},
        {"\xC0\xAF", "??", "an overlong form: two bad bytes"},
        {"\xED\xA0\x80", "???", "an encoded surrogate"},
        {std::string("ab\0cd", 5), "ab", "cut at the first zero byte"},
        {std::string("\0ab", 3), "", "a zero byte first"},
        {std::string("\xE4\xB8\0\xE4\xB8\xAD", 6), "?", "a cut-off sequence before the zero byte"},
    };
    for (const auto& c : cases) {
        // Each case runs through both the std::string and the Bytes overload, so the two must
        // agree byte for byte; `why` names the case that fails.
        EXPECT_EQ(Utf8ToLocalText(c.utf8), Text(c.local)) << c.why;
        EXPECT_EQ(Utf8ToLocalText(Bytes(c.utf8)), Text(c.local)) << c.why;
    }
    // Local takes a UTF-8 literal to local text: the ASCII '#' stays one byte and each of the two
    // characters becomes a two-byte pair, four bytes in all.
    EXPECT_EQ(Local("#引号"), Text("#\xD2\xFD\xBA\xC5"));
}

TEST(CodePage, LargeMixedTextConvertsInOnePiece) {
    // Large enough to cross any inner buffer, with the odd characters spread through it.
    std::string utf8;
    std::string local;
    for (int i = 0; i < 20000; ++i) {
        // Each row is 21 UTF-8 bytes and 15 local ones: two characters that become two-byte pairs,
        // the euro sign as the single byte 0x80 and Hangul as one "?". So 20000 rows make 420000
        // bytes in and 300000 out.
        utf8 += "<td>\xE5\xAD\x97\xE5\xB9\x95\xE2\x82\xAC\xED\x95\x9C</td>";
        local += "<td>\xD7\xD6\xC4\xBB\x80?</td>";
    }
    // The invalid byte comes after every inner piece, at the very end, and must still add exactly
    // one "?".
    const std::string withBadByte = utf8 + "\xFF";
    EXPECT_EQ(Utf8ToLocalText(withBadByte), Text(local + "?"));
}

TEST(CodePage, LongTextsConvertAsTheirPiecesDo) {
    // Long texts are converted a part at a time: every kind of character and fault, at every
    // offset, must come out as it does alone. Each odd piece is followed by ASCII, so that it
    // means the same alone as in the text (below 0x40 on the local side: no trail byte).
    const char* utf8Odd[] = {"\xE4\xB8\xAD", "\xE2\x82\xAC", "\xED\x95\x9C", "\xF0\x9F\x98\x80",
                             "\xFF",         "\xE4\xB8",     "\xC0\xAF"};
    // Each local piece is followed by '.', which is 0x2E and below 0x40, so a lone lead byte such
    // as 0x81 or 0xFE stays a fault of its own and never pairs with the next piece.
    const char* localOdd[] = {"\xD6\xD0", "\x80", "\xFF", "\x81", "\xA1\xA1", "\xFE"};
    std::string utf8, local;
    std::string utf8Expected, localExpected;
    for (int run = 1; run < 300; ++run) {
        // The ASCII run is run % 97 + 1 bytes long: 2 at run 1, 97 at run 96, then back to 1 at
        // run 97. The odd pieces, picked by run % 7 and run % 6, so land at ever-changing offsets.
        const std::string ascii(static_cast<std::size_t>(run % 97 + 1), 'a');
        const std::string u = ascii + utf8Odd[run % std::size(utf8Odd)];
        utf8 += u;
        // The expected text joins each piece converted alone. The whole text must equal it, so an
        // inner split must never merge or cut a piece.
        utf8Expected += Utf8ToLocalText(u).view();
        const std::string l = std::string(ascii.size(), '.') + localOdd[run % std::size(localOdd)];
        local += l;
        localExpected += LocalToUtf8(Text(l));
    }
    // The final ASCII byte means the last odd piece, like every other one, is followed by ASCII.
    utf8 += "a";
    utf8Expected += "a";
    local += ".";
    localExpected += ".";
    EXPECT_EQ(Utf8ToLocalText(utf8).view(), utf8Expected);
    EXPECT_EQ(LocalToUtf8(Text(local)), localExpected);
}

TEST(CodePage, LocalToUnicode) {
    const struct {
        const char* local;
        std::string utf8;
        const char* why;
    } cases[] = {
        {"", "", "empty"},
        {"abc", "abc", "ASCII"},
        {"\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87", "中文"},
        {"\x80", "\xE2\x82\xAC", "0x80 is the euro sign"},
        {"\xFF", "\xEF\xBF\xBD", "a byte that decodes to nothing"},
        {"\x81 a", "\xEF\xBF\xBD a", "a lead byte with a bad trail: the trail is read afresh"},
        {"a\xD6", "a\xEF\xBF\xBD", "a lead byte at the end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalToUtf8(Text(c.local)), c.utf8) << c.why;
        // The UTF-16 result is compared with the expected UTF-8 converted by Utf8ToUtf16, so both
        // decoders must agree on every case.
        EXPECT_EQ(LocalToUtf16(Text(c.local)), Utf8ToUtf16(c.utf8)) << c.why;
    }
}

// A digest of the whole table in both directions. The Linux build (glibc's table) fixed the
// values; the Windows build, on the system's own code page 936, must arrive at the same ones.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 0xCBF29CE484222325u) {
    for (const char c : bytes) {
        // Each byte is XORed in and then multiplied, so the digest depends on every byte and its
        // order. Passing the running hash back in continues one digest over many calls.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3u;
    }
    return hash;
}

TEST(CodePage, WholeTableIsTheSameOnEveryPlatform) {
    // Hashing nothing returns the default seed unchanged.
    std::uint64_t decoded = Fnv1a("");
    int pairs = 0;
    // Every single byte from 0x80 to 0xFF is decoded alone; the "|" after each result keeps the
    // entries apart, so output moving from one entry to the next changes the digest.
    for (int b = 0x80; b <= 0xFF; ++b)
        decoded = Fnv1a(LocalToUtf8(Text(std::string(1, static_cast<char>(b)))) + "|", decoded);
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        // Every lead byte 0x81..0xFE with every trail byte 0x40..0xFE gives 126 × 191 = 24066
        // pairs.
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = LocalToUtf8(Text(pair));
            // A pair counts when its decoding contains no U+FFFD.
            pairs += utf8.find("\xEF\xBF\xBD") == std::string::npos;
            decoded = Fnv1a(utf8 + "|", decoded);
        }
    }
    std::uint64_t encoded = Fnv1a("");
    // Every BMP code point from 0x80 up is encoded alone, skipping the surrogate range: 65536 −
    // 128 − 2048 = 63360 characters.
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        encoded = Fnv1a(Utf16ToLocal(std::u16string(1, static_cast<char16_t>(c))).view(), encoded);
        encoded = Fnv1a("|", encoded);
    }
    EXPECT_EQ(pairs, 21791) << "two-byte sequences that decode";
    // On a mismatch the actual digest is printed in hex, so the two builds can be compared.
    EXPECT_EQ(decoded, 0xE830B8FE90218049u) << std::hex << decoded;
    EXPECT_EQ(encoded, 0x463B01B96682B7B3u) << std::hex << encoded;
}

TEST(CodePage, ChineseRoundTrips) {
    const std::string utf8 =
        "\xE5\xAD\x97\xE5\xB9\x95\xE4\xB8\x8B\xE8\xBD\xBD\xE3\x80\x8A\xE6\xB5\x81\xE6\xB5\xAA"
        "\xE5\x9C\xB0\xE7\x90\x83\xE3\x80\x8B\xE3\x80\x80 2019 \xE2\x82\xAC";  // 字幕下载《流浪地球》　
                                                                               // 2019 €
    const Text local = Utf8ToLocalText(utf8);
    // Every character here exists in code page 936, so each round trip must be lossless; one
    // without a mapping would come back as "?".
    EXPECT_EQ(LocalToUtf8(local), utf8);
    EXPECT_EQ(Utf16ToLocal(LocalToUtf16(local)), local);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
}

TEST(CodePage, Utf16) {
    EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8\xAD"), u"a\u4E2D");
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    // Each maximal ill-formed subpart is one U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");
    // A four-byte sequence cut short before ASCII is one ill-formed subpart: a single U+FFFD, then
    // 'a'.
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98"
                          "a"),
              u"\uFFFDa");
    // Two lone continuation bytes are two subparts, so two U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("\x80\xBF"), u"\uFFFD\uFFFD");

    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    // A lone surrogate becomes U+FFFD in UTF-8, and "?" in local text (next check).
    EXPECT_EQ(Utf16ToUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToLocal(lone), Text("a?b?"));
    // U+20AC, the euro sign, encodes to the single byte 0x80, as it does from UTF-8 above.
    EXPECT_EQ(Utf16ToLocal(u"\u4E2D\u20AC"), Text("\xD6\xD0\x80"));
}

}  // namespace
}  // namespace varneth
