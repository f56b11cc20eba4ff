// A name's parts, as every name helper of the pack wing takes them: folders of either separator,
// dots in folders, a leading dot, no extension at all.
#include <gtest/gtest.h>

#include <string_view>

#include "pack/base/name_parts.h"

namespace varneth::pack {
namespace {

struct NameCase {
    std::string_view path;
    std::string_view last;
    std::string_view extension;
    std::string_view withoutExtension;
    std::string_view withSrt;
};

TEST(NameParts, TakeTheLastPartAndItsExtensionApart) {
    const NameCase cases[] = {
        {"a.ass", "a.ass", "ass", "a", "a.srt"},
        {"inner.zip/Show.S01E01.chs.ASS", "Show.S01E01.chs.ASS", "ASS", "inner.zip/Show.S01E01.chs",
         "inner.zip/Show.S01E01.chs.srt"},
        {"dir.v2\\name", "name", "", "dir.v2\\name", "dir.v2\\name"},
        {"folder.d/.hidden", ".hidden", "", "folder.d/.hidden", "folder.d/.hidden"},
        {"trailing.srt/", "trailing.srt", "srt", "trailing", "trailing.srt"},
        {"no-extension", "no-extension", "", "no-extension", "no-extension"},
        {"", "", "", "", ""},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        EXPECT_EQ(LastPart(c.path), c.last);
        EXPECT_EQ(ExtensionOf(c.path), c.extension);
        EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension);
        EXPECT_EQ(WithExtension(c.path, "srt"), c.withSrt);
        EXPECT_EQ(WithExtension(c.path, ""), c.path);
    }
}

TEST(NameParts, ExtensionsAreComparedInAnyCase) {
    EXPECT_TRUE(HasExtensionAmong("A/B.MkV", {"mkv", "mp4"}));
    EXPECT_FALSE(HasExtensionAmong("a.mkv.part", {"mkv"}));
    EXPECT_FALSE(HasExtensionAmong(".mkv", {"mkv"}));
    EXPECT_FALSE(HasExtensionAmong("mkv", {"mkv"}));
    EXPECT_FALSE(HasExtensionAmong("a.", {""}));
}

}  // namespace
}  // namespace varneth::pack
