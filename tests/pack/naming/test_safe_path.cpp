/*
 * Checks that archive entry names, however hostile, map to relative paths that stay inside the
 * target folder. Each case runs SafeRelativePath twice: once keeping only the last part, and once
 * with folders kept. SafeRelativeUtf8 must then give the same text as the kept form. A second test
 * bounds every part to 255 bytes, cut only between whole characters and with the extension kept.
 */
#include <gtest/gtest.h>

#include "pack/extract/extraction.h"
#include "pack/naming/safe_path.h"

namespace varneth::pack {
namespace {

// A path as the tests write it: UTF-8 with forward slashes, on every system.
std::string Shown(const std::filesystem::path& path) {
    // generic_u8string gives '/' separators and UTF-8 whatever the native form, so one expected
    // string serves every system; its bytes are then copied into a plain std::string for
    // comparison.
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

// flat is the expected path when only the file name is kept, kept the one when the entry's folders
// are kept, and why labels a failing case.
struct NameCase {
    std::string entry;
    const char* flat;
    const char* kept;
    const char* why;
};

TEST(SafeRelativePath, HostileNamesLandInsideTheFolder) {
    // Traced: '../../../../etc/passwd' loses every '..' part, leaving etc/passwd kept and passwd
    // flat; 'a/./b/../c.srt' keeps a, b and c.srt because dot parts are dropped, not resolved.
    const NameCase cases[] = {
        {"a.srt", "a.srt", "a.srt", "plain"},
        {"sub/简体.srt", "简体.srt", "sub/简体.srt", "a folder"},
        {"../x", "x", "x", "climbing out"},
        {"../../../../etc/passwd", "passwd", "etc/passwd", "climbing far"},
        {"/etc/x", "x", "etc/x", "absolute"},
        {"C:\\x", "x", "x", "a drive letter"},
        {"c:x.srt", "x.srt", "x.srt", "a drive-relative name"},
        {"a:b/c.srt", "c.srt", "b/c.srt", "a drive-relative folder"},
        {"x/c:y.srt", "c_y.srt", "x/c_y.srt", "a colon later is replaced"},
        {"//./C:/../file10", "file10", "file10", "a drive behind the device prefix"},
        {"//?/c:/file11", "file11", "file11", "a drive behind the long-path prefix"},
        {"\\\\?\\C:\\d\\x.srt", "x.srt", "d/x.srt", "the same with backslashes"},
        {"a<b>c|d*e?f\"g.srt", "a_b_c_d_e_f_g.srt", "a_b_c_d_e_f_g.srt", "refused on Windows"},
        {"what?/x.srt", "x.srt", "what_/x.srt", "in a folder too"},
        {"evil\u202Etrs.exe", "eviltrs.exe", "eviltrs.exe", "a right-to-left override"},
        {"\u2066a\u2069\u200E\u200F\u061Cb.srt", "ab.srt", "ab.srt", "isolates and marks"},
        {"c1\xC2\x9B[31m.srt", "c1[31m.srt", "c1[31m.srt", "a C1 control (CSI)"},
        {"COM\u00B9.srt", "COM\u00B9_.srt", "COM\u00B9_.srt", "COM with a superscript digit"},
        {"dir. /a.srt", "a.srt", "dir/a.srt", "a folder with a trailing dot and space"},
        {"a\\..\\..\\x", "x", "a/x", "backslashes are separators"},
        {"a/./b/../c.srt", "c.srt", "a/b/c.srt", "dots are dropped, never resolved"},
        {"\\\\server\\share\\x.srt", "x.srt", "server/share/x.srt", "a network path"},
        {"tab\there\x01\x1F\x7F.srt", "tabhere.srt", "tabhere.srt", "control characters"},
        {"c1\xC2\x85name.srt", "c1name.srt", "c1name.srt", "a C1 control (NEL)"},
        {"CON", "CON_", "CON_", "a reserved device name"},
        {"nul.srt", "nul_.srt", "nul_.srt", "reserved whatever the case and extension"},
        {"dir/COM1.txt", "COM1_.txt", "dir/COM1_.txt", "COM1"},
        {"LPT9", "LPT9_", "LPT9_", "LPT9"},
        {"CONSOLE.srt", "CONSOLE.srt", "CONSOLE.srt", "only the exact names are reserved"},
        {"name. . ", "name", "name", "trailing dots and spaces"},
        {"..", "unnamed", "unnamed", "nothing but dots"},
        {"", "unnamed", "unnamed", "empty"},
        {"/", "unnamed", "unnamed", "only a separator"},
        {"dir/", "dir", "dir", "a trailing separator"},
        {"bad\xFF\xFE.srt", "bad\xEF\xBF\xBD\xEF\xBF\xBD.srt", "bad\xEF\xBF\xBD\xEF\xBF\xBD.srt",
         "invalid UTF-8 becomes U+FFFD"},
    };
    for (const NameCase& c : cases) {
        // The second argument picks the form: false for the flat one, true for the kept one.
        EXPECT_EQ(Shown(SafeRelativePath(c.entry, false)), c.flat) << c.why;
        EXPECT_EQ(Shown(SafeRelativePath(c.entry, true)), c.kept) << c.why;
        // The form names are read from: the same parts, '/' between them on every system.
        EXPECT_EQ(SafeRelativeUtf8(c.entry), c.kept) << c.why;
    }
}

TEST(SafeRelativePath, LongNamesAreCutOnACharacterBoundaryKeepingTheExtension) {
    std::string chinese;
    for (int i = 0; i < 120; ++i) {
        chinese += "字";  // 3 bytes each: 360 bytes
    }
    // The stem alone is 360 bytes, so the name must be shortened to fit 255 bytes with '.srt'
    // still on the end.
    const std::string cut = Shown(SafeRelativePath("dir/" + chinese + ".srt", false));
    EXPECT_LE(cut.size(), 255u);
    EXPECT_TRUE(cut.ends_with("字.srt")) << cut;
    // Taking off the 4 bytes of '.srt' must leave only whole 3-byte characters, so the remaining
    // length divides by 3.
    EXPECT_EQ((cut.size() - 4) % 3, 0u) << "a character was cut in half";

    const std::string long_part(300, 'a');
    // Two 300-byte parts, each of which must be cut on its own when folders are kept.
    const std::filesystem::path kept = SafeRelativePath(long_part + "/" + long_part, true);
    for (const auto& part : kept) {
        EXPECT_LE(Shown(part).size(), 255u);
    }
}

}  // namespace
}  // namespace varneth::pack
