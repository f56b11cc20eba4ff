// Subtitle text converted a piece at a time: the cuts fall between characters in every encoding,
// a text of many pieces converts exactly as the pieces would one by one, a text past its size
// limit is kept as it is with a note, and a raised cancel is heard by each step.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "pack/encoding/script_conversion.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/encoding/text_pieces.h"
#include "pack/encoding/utf8_validity.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

using namespace fixtures;

// Strict decoding: nullopt when a character is cut or undefined.
std::optional<std::string> DecodeStrict(std::string_view bytes, const char* from) {
    if (std::string_view(from) == "UTF-8")
        return IsValidUtf8(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
    return ConvertStrict(bytes, "UTF-8", from);
}

std::string Repeat(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out.append(text);
    return out;
}

TEST(TextPieces, CutsFallBetweenCharacters) {
    // Lines of every length, and long lines without a line end: some with ASCII between the
    // characters, some of nothing but two-byte characters, some of four-byte ones.
    const std::string mixed = Repeat("第12行abc，", 60);
    const std::string cjkOnly = Repeat("這是沒有空格的長句", 60);
    const std::string astral = Repeat("🎬字幕𠀀", 60);
    const std::string text = kTraditional + mixed + "\r\n" + cjkOnly + "\n" + astral + "\n";
    // Double-byte encodings cut a long line only where two ASCII bytes meet: a run of nothing
    // but their characters stays whole (the text's own size limit bounds it).
    const struct {
        TextEncoding encoding;
        const char* icuName;
        std::string utf8;
        bool bounded;  // every piece within two pieces' length
    } cases[] = {
        {TextEncoding::Utf8, "UTF-8", text, true},
        {TextEncoding::Gb18030, "GB18030", text, false},
        {TextEncoding::Utf16Le, "UTF-16LE", text, true},
        {TextEncoding::Utf16Be, "UTF-16BE", text, true},
        {TextEncoding::Big5, "windows-950", kTraditional + mixed + "\n" + cjkOnly, false},
        {TextEncoding::ShiftJis, "windows-932", kJapanese + Repeat("字幕です", 80), false},
        {TextEncoding::EucKr, "windows-949", kKorean + Repeat("자막입니다", 80), false},
        {TextEncoding::Windows1252, "windows-1252", kFrench + Repeat("é", 300), true},
    };
    for (const auto& c : cases) {
        const std::string body = Encode(c.utf8, c.icuName);
        for (const std::size_t pieceBytes : {std::size_t{16}, std::size_t{61}, std::size_t{256}}) {
            SCOPED_TRACE(std::string(c.icuName) + ", pieces of " + std::to_string(pieceBytes));
            std::string joined;
            for (std::size_t start = 0; start < body.size();) {
                const std::size_t end = PieceEnd(body, start, c.encoding, pieceBytes);
                ASSERT_GT(end, start);
                ASSERT_LE(end, body.size());
                if (c.bounded) {
                    EXPECT_LE(end - start, 2 * pieceBytes);
                }
                const std::optional<std::string> piece =
                    DecodeStrict(body.substr(start, end - start), c.icuName);
                ASSERT_TRUE(piece) << "a character was cut at " << end;
                joined += *piece;
                start = end;
            }
            EXPECT_EQ(joined, c.utf8);
        }
    }
}

TEST(RecodeSubtitle, ManyPiecesConvertAsEachWouldAlone) {
    // Some megabytes: several pieces. Each copy of the fixture converts on its own lines, so the
    // whole must be the copies' conversions, one after another.
    const std::size_t copies = 3 * kTextPieceBytes / kTraditional.size() + 1;
    const std::string simplified = ConvertScript(kTraditional, ScriptChange::ToSimplified).utf8;
    ASSERT_FALSE(simplified.empty());
    const std::string utf8Bom = "\xEF\xBB\xBF";
    const std::string many = Repeat(kTraditional, copies);
    const std::string manySimplified = Repeat(simplified, copies);
    const struct {
        std::string original;
        RecodeOptions options;
        std::string expected;
        bool fellBack;
        const char* why;
    } cases[] = {
        {Encode(many, "GB18030"),
         {TargetEncoding::Gb18030, ScriptChange::ToSimplified, {}},
         Encode(manySimplified, "GB18030"),
         false,
         "GB18030 to simplified GB18030"},
        {"\xFF\xFE" + Encode(many, "UTF-16LE"),
         {TargetEncoding::Keep, ScriptChange::ToSimplified, {}},
         "\xFF\xFE" + Encode(manySimplified, "UTF-16LE"),
         false,
         "UTF-16 keeps its mark once"},
        {utf8Bom + many,
         {TargetEncoding::Utf8, ScriptChange::Keep, {}},
         many,
         false,
         "a mark dropped, the rest as it was"},
        {Encode(many, "windows-950"),
         {TargetEncoding::Keep, ScriptChange::ToSimplified, {}},
         utf8Bom + manySimplified,
         true,
         "simplified has no place in Big5: the whole text falls back to UTF-8"},
    };
    for (const auto& c : cases) {
        const RecodedSubtitle recoded = RecodeSubtitle(c.original, c.options);
        EXPECT_TRUE(recoded.error.ok()) << c.why << ": " << recoded.error.detail;
        EXPECT_TRUE(recoded.bytes == c.expected) << c.why;
        EXPECT_EQ(recoded.fellBackToUtf8, c.fellBack) << c.why;
        EXPECT_TRUE(recoded.exact) << c.why;
        EXPECT_FALSE(recoded.keptAsIs) << c.why;
    }
}

TEST(RecodeSubtitle, PastItsOwnLimitATextIsKeptAsItIsWithANote) {
    const RecodeOptions toGb{TargetEncoding::Gb18030, ScriptChange::Keep, {}};
    const std::string line = "1\r\n00:00:01,000 --> 00:00:02,000\r\nline\r\n\r\n";
    std::string atLimit = Repeat(line, kSubtitleTextLimitBytes / line.size() + 1);
    atLimit.resize(kSubtitleTextLimitBytes);
    const RecodedSubtitle converted = RecodeSubtitle(atLimit, toGb);
    EXPECT_TRUE(converted.error.ok());
    EXPECT_FALSE(converted.keptAsIs);
    EXPECT_TRUE(converted.note.empty());
    EXPECT_TRUE(converted.bytes == atLimit);  // ASCII reads the same in GB18030

    const std::string past = atLimit + "\xE4\xB8\xAD";  // one more character, in UTF-8
    const RecodedSubtitle kept = RecodeSubtitle(past, toGb);
    EXPECT_TRUE(kept.error.ok());
    EXPECT_TRUE(kept.keptAsIs);
    EXPECT_EQ(kept.note, kKeptAsItIsNote);
    EXPECT_TRUE(kept.bytes == past);
    EXPECT_FALSE(IsRecodedWhole(past.size()));
}

TEST(SubtitleTextCancel, ARaisedFlagIsHeardByEachStep) {
    const std::atomic<bool> raised{true};
    const std::string gb = Encode(kTraditional, "GB18030");

    const DecodedSubtitle decoded = DecodeSubtitle(gb, std::nullopt, &raised);
    EXPECT_TRUE(decoded.cancelled);
    EXPECT_TRUE(decoded.utf8.empty());
    EXPECT_FALSE(DecodeSubtitle(gb).cancelled);

    const ScriptConversion converted =
        ConvertScript(kTraditional, ScriptChange::ToSimplified, &raised);
    EXPECT_EQ(converted.error.kind, PackErrorKind::Cancelled);
    EXPECT_TRUE(converted.utf8.empty());

    for (const RecodeOptions& options :
         {RecodeOptions{TargetEncoding::Utf8, ScriptChange::Keep, {}},
          RecodeOptions{TargetEncoding::Gb18030, ScriptChange::ToSimplified, {}}}) {
        const RecodedSubtitle recoded = RecodeSubtitle(gb, options, &raised);
        EXPECT_EQ(recoded.error.kind, PackErrorKind::Cancelled);
        EXPECT_TRUE(recoded.bytes.empty());
    }
}

}  // namespace
}  // namespace varneth::pack
