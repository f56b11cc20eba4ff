#include <gtest/gtest.h>

#include <string>

#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

// A name NTFS allows and Unicode does not: each lone surrogate becomes U+FFFD, the rest stays.
TEST(Utf8Path, ALoneSurrogateIsReplacedAndTheNameKept) {
    struct Case {
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {u"a.srt", "a.srt"},
        {u"\u5B57\u5E55.ass", "\xE5\xAD\x97\xE5\xB9\x95.ass"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string{u'a', char16_t(0xD800), u'b'},
         "a\xEF\xBF\xBD"
         "b"},
        {std::u16string{char16_t(0xDC00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8FromUtf16Lossy(c.utf16), c.utf8);
    }
}

#ifdef _WIN32
// The Windows path type holds UTF-16: a path with a lone surrogate reads back without a throw.
TEST(Utf8Path, APathWithALoneSurrogateReadsBack) {
    const std::filesystem::path path(std::wstring{L'x', wchar_t(0xD800), L'.', L's', L'r', L't'});
    EXPECT_EQ(Utf8FromPath(path), "x\xEF\xBF\xBD.srt");
}
#endif

TEST(Utf8Path, AUtf8NameComesBackAsItWent) {
    const std::string name = "\xE5\xAD\x97\xE5\xB9\x95/a b.srt";
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(name)), name);
}

}  // namespace
}  // namespace varneth::pack
