/*
 * Checks SniffBytes against a table of leading bytes, each with the FileKind and SubtitleFormat it
 * must yield. It checks SniffFile against files whose names disagree with their contents. The
 * cases tell packs from subtitles and subtitle text from web pages, JSON and plain sentences. For
 * compressed streams, SniffFile also reports whether a tar lies inside.
 */
#include <gtest/gtest.h>

#include "pack/archive/sniff.h"
#include "pack/base/sniff_bytes.h"
#include "pack_builder.h"
#include "support/pack_writers.h"

namespace varneth::pack {
namespace {

using namespace std::string_literals;

// head holds the leading bytes given to SniffBytes; kind and subtitle are both expected results,
// and why labels a failing row.
struct SniffCase {
    std::string head;
    FileKind kind;
    SubtitleFormat subtitle;
    const char* why;
};

TEST(SniffBytes, TellsPacksSubtitlesAndPages) {
    // A zeroed 512-byte block gets the name at offset 0 and "ustar" at offset 257; the s suffix
    // keeps the trailing NUL, which a plain literal would drop.
    std::string tarHeader(512, '\0');
    tarHeader.replace(0, 5, "a.srt");
    tarHeader.replace(257, 6, "ustar\0"s);
    // Several literals are split after a hex escape because an escape goes on through any hex
    // digit that follows it, such as '7' or 'c'; the s suffix keeps embedded NUL bytes, as in the
    // UTF-16 row. The rows also show that an arrow without a timing line, or a number without one,
    // counts as a web page, and that empty input gives Unknown.
    const SniffCase cases[] = {
        {"PK\x03\x04rest"s, FileKind::Zip, SubtitleFormat::None, "zip local header"},
        {"PK\x05\x06"s + std::string(18, '\0'), FileKind::Zip, SubtitleFormat::None, "empty zip"},
        {"7z\xBC\xAF\x27\x1C\x00\x04"s, FileKind::SevenZip, SubtitleFormat::None, "7z"},
        {"Rar!\x1A\x07\x00"s, FileKind::Rar4, SubtitleFormat::None, "RAR 4"},
        {"Rar!\x1A\x07\x01\x00"s, FileKind::Rar5, SubtitleFormat::None, "RAR 5"},
        {"\x1F\x8B\x08\x00"s, FileKind::Gzip, SubtitleFormat::None, "gzip"},
        {"BZh91AY&SY"s, FileKind::Bzip2, SubtitleFormat::None, "bzip2"},
        {"\xFD"
         "7zXZ\x00\x00"s,
         FileKind::Xz, SubtitleFormat::None, "xz"},
        {tarHeader, FileKind::Tar, SubtitleFormat::None, "ustar header"},
        {"1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n", FileKind::Subtitle, SubtitleFormat::Srt,
         "srt with CR LF"},
        {"\xEF\xBB\xBF\n1\n00:00:01,000 --> 00:00:02,000\n"s, FileKind::Subtitle,
         SubtitleFormat::Srt, "srt after a mark and a blank line"},
        {"\xEF\xBB\xBF"
         "00:00:06,500 --> 00:00:08,000\nHi\n"s,
         FileKind::Subtitle, SubtitleFormat::Srt,
         "srt without cue numbers, as the reader takes it"},
        {"12:30 --> the page moved\n", FileKind::WebPage, SubtitleFormat::None,
         "an arrow in a sentence is no timing line"},
        {"\xFF\xFE"
         "1\0\n\0"
         "0\0"
         "0\0:\0"
         "0\0"
         "0\0:\0"
         "0\0"
         "1\0,\0"
         "0\0"
         "0\0"
         "0\0 \0-\0-\0>\0"s,
         FileKind::Subtitle, SubtitleFormat::Srt, "UTF-16 LE srt"},
        {"[Script Info]\nTitle: x\n", FileKind::Subtitle, SubtitleFormat::Ass, "ass"},
        {"[script info]\n", FileKind::Subtitle, SubtitleFormat::Ass, "ass in lower case"},
        {"WEBVTT\n\n00:01.000 --> 00:02.000\n", FileKind::Subtitle, SubtitleFormat::Vtt, "vtt"},
        {"<SAMI>\n<BODY>", FileKind::Subtitle, SubtitleFormat::Smi, "smi"},
        {"# VobSub index file, v7\n", FileKind::Subtitle, SubtitleFormat::Idx, "idx"},
        {"{1}{25}Hello|World\n", FileKind::Subtitle, SubtitleFormat::Sub, "MicroDVD sub"},
        {"\x00\x00\x01\xBA\x44"s, FileKind::Subtitle, SubtitleFormat::Sub, "VobSub pictures"},
        {"<!DOCTYPE html><html><body>Login</body></html>", FileKind::WebPage, SubtitleFormat::None,
         "an HTML page"},
        {"{\"error\":\"not logged in\"}", FileKind::WebPage, SubtitleFormat::None, "JSON"},
        {"请先登录后再下载", FileKind::WebPage, SubtitleFormat::None, "a plain sentence"},
        {"12345\nnot a timing line\n", FileKind::WebPage, SubtitleFormat::None,
         "a number without a timing line is not srt"},
        {"\x00\x01\x02\x03\xFF"s, FileKind::Unknown, SubtitleFormat::None, "binary"},
        {"", FileKind::Unknown, SubtitleFormat::None, "nothing"},
    };
    // Both fields are checked on every row, so a right kind with a wrong subtitle format still
    // fails.
    for (const SniffCase& c : cases) {
        const Sniffed sniffed = SniffBytes(c.head);
        EXPECT_EQ(sniffed.kind, c.kind) << c.why;
        EXPECT_EQ(sniffed.subtitle, c.subtitle) << c.why;
    }
}

TEST(SniffFile, LooksInsideCompressedStreamsAndIgnoresTheName) {
    using testing::Item;
    testing::ScratchFolder folder;
    ASSERT_TRUE(testing::WritePack(folder / "a.tgz", {{"a.srt", testing::kSrt}},
                                   {"ustar", "gzip", "", ""}));
    ASSERT_TRUE(
        testing::WritePack(folder / "b.txz", {{"b.srt", testing::kSrt}}, {"ustar", "xz", "", ""}));
    // The names mislead on purpose: page.zip holds HTML and pack.srt holds a RAR 5 pack.
    ASSERT_TRUE(varneth::testing::WriteFile(folder / "page.zip", "<html>log in</html>"));
    ASSERT_TRUE(varneth::testing::WriteFile(
        folder / "pack.srt", varneth::testing::MakeRar5({{"a.srt", testing::kSrt, false}})));

    // The kind is the outer gzip layer, and wrapsTar is set only by looking into the decompressed
    // stream.
    const Sniffed tgz = SniffFile(folder / "a.tgz");
    EXPECT_EQ(tgz.kind, FileKind::Gzip);
    EXPECT_TRUE(tgz.wrapsTar);
    EXPECT_TRUE(SniffFile(folder / "b.txz").wrapsTar);
    EXPECT_EQ(SniffFile(folder / "page.zip").kind, FileKind::WebPage);
    EXPECT_EQ(SniffFile(folder / "pack.srt").kind, FileKind::Rar5);
    // A file that does not exist gives Unknown rather than an error.
    EXPECT_EQ(SniffFile(folder / "missing").kind, FileKind::Unknown);
}

}  // namespace
}  // namespace varneth::pack
