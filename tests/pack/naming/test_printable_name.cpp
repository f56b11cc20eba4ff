/*
 * Checks that PrintableName keeps ordinary characters, including non-ASCII letters and the
 * no-break space. Each control character, each bidirectional mark, embedding or isolate, and each
 * byte run that is not valid UTF-8 must turn into the replacement character.
 */
#include "pack/naming/printable_name.h"

#include <gtest/gtest.h>

namespace varneth::pack {
namespace {

TEST(PrintableName, ControlsMarksAndBrokenBytesShowAsReplacement) {
    // The replacement spliced into the expected strings: one for each hidden character, and a
    // single one for the two leftover bytes of the character cut short at the end.
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string name;
        std::string shown;
        const char* why;
    } cases[] = {
        {"简体.srt", "简体.srt", "a plain name"},
        {"a\x1B[2Jb", "a" + r + "[2Jb", "an escape sequence"},
        {"a\tb\x7F", "a" + r + "b" + r, "tab and DEL"},
        {"a\xC2\x9B"
         "31m",
         "a" + r + "31m", "CSI as one C1 character"},
        {"a\xC2\x85z", "a" + r + "z", "NEL"},
        {"\xC2\xA0x", "\xC2\xA0x", "no-break space is a character like any other"},
        {"x\u202Etrs.exe", "x" + r + "trs.exe", "right-to-left override"},
        {"\u200E\u200F\u202A\u202B\u202C\u202D", r + r + r + r + r + r, "marks and embeddings"},
        {"\u2066\u2067\u2068\u2069", r + r + r + r, "isolates"},
        {"\u061C", r, "Arabic letter mark"},
        {"\u2065\u206A\u2010", "\u2065\u206A\u2010", "neighbours of the marks are kept"},
        {"bad\x9B"
         "x",
         "bad" + r + "x", "a lone C1 byte is no UTF-8 at all"},
        {"cut\xE4\xB8", "cut" + r, "a character cut short"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintableName(c.name), c.shown) << c.why;
    }
}

}  // namespace
}  // namespace varneth::pack
