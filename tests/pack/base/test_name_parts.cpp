// A name's parts, as every name helper of the pack wing takes them: folders of either separator,
// dots in folders, a leading dot, no extension at all.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// Each row: names in the order a person reads them.
TEST(NameParts, NaturalOrderCountsTheNumbersInNames) {
    const std::vector<std::vector<std::string_view>> orders = {
        {"Show E01.srt", "Show E02.srt", "Show E03.srt", "Show E11.srt", "Show E12.srt"},
        {"Show - 2.ass", "Show - 9.ass", "Show - 10.ass", "Show - 100.ass"},
        {"a/E2.srt", "a/E10.srt", "b/E1.srt"},        // the folder first
        {"E002.srt", "E02.srt", "E2.srt", "E3.srt"},  // alike: plain order between them
        {"E0.srt", "E00.srt", "E1.srt"},              // zero is a number too
        {"S01E99.srt", "S02E01.srt", "S10E01.srt"},   // each run on its own
        {"海上家庭 第2集.srt", "海上家庭 第10集.srt", "海上家庭 第11集.srt"},
        {"E1", "E1.srt", "E1a.srt"},                                  // a shorter name first
        {"E99999999999999999999.srt", "E100000000000000000000.srt"},  // past 64 bits
    };
    for (const std::vector<std::string_view>& order : orders) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (std::size_t k = 0; k < order.size(); ++k) {
                SCOPED_TRACE(std::string(order[i]) + " / " + std::string(order[k]));
                EXPECT_EQ(NaturalLess(order[i], order[k]), i < k);
            }
        }
    }
}

}  // namespace
}  // namespace varneth::pack
