// Real fansub scripts no one here wrote (../shared/fixtures/real-subtitles): each lists the
// families its drawn lines use, and a few of them, checked by hand in the files, draw the
// characters they should. Prints each file's families with their faces and character counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "font_summary.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/fonts/font_needs.h"

namespace varneth::pack {
namespace {

// Reads the whole file as raw bytes. If the file cannot be opened, the stream yields nothing and
// the result is an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder of real scripts comes from the VARNETH_REAL_SUBTITLES macro, the same one
// test_embedded_fonts.cpp uses.
const std::filesystem::path kFolder = VARNETH_REAL_SUBTITLES;

// The raw bytes first go through DecodeSubtitle, and only its utf8 text is read for font needs.
AssFontNeeds NeedsOf(const std::filesystem::path& path) {
    return ReadAssFontNeeds(DecodeSubtitle(ReadFile(path)).utf8);
}

// Matching uses SameFontFamily, so a name in the tables below is found whatever spelling the
// script used. Returns the first match, or null when the family is absent.
const FontFamilyNeed* Family(const AssFontNeeds& needs, std::string_view name) {
    for (const FontFamilyNeed& family : needs.families)
        if (SameFontFamily(family.family, name))
            return &family;
    return nullptr;
}

// An absent face yields an empty string, so every expected character is then reported as missing
// instead of the test stopping.
std::string Drawn(const FontFamilyNeed& family, FontFace face) {
    for (const FontFaceNeed& need : family.faces)
        if (need.face == face)
            return testing::Characters(need.characters);
    return {};
}

// Every real script: something is drawn, each family it lists draws characters, and no markup
// or drawing command is taken for a character. Prints each file's families for a reader.
TEST(RealFontNeeds, EachScriptListsFamiliesThatDrawText) {
    // Counting the scripts makes the test fail if the folder loses files or its path is wrong,
    // instead of passing on an empty loop.
    std::size_t scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFolder)) {
        const std::string name = entry.path().filename().string();
        // Only .ass and .ssa files are read; anything else in the folder is skipped.
        if (entry.path().extension() != ".ass" && entry.path().extension() != ".ssa")
            continue;
        ++scripts;
        const AssFontNeeds needs = NeedsOf(entry.path());
        std::cout << name << "\n";
        for (const std::string& note : needs.notes)
            std::cout << "  note: " << note << "\n";
        // This script is the one expected exception: it is checked for an empty family list and
        // not counted against the non-empty rule.
        if (name == "pysubs2.attached-images.ass") {
            EXPECT_TRUE(needs.families.empty()) << "its only event draws no text";
            continue;
        }
        EXPECT_FALSE(needs.families.empty()) << name;
        for (const FontFamilyNeed& family : needs.families) {
            std::cout << "  " << family.family << (family.vertical ? " (vertical)" : "") << ": "
                      << family.events << " events, " << family.characters.size() << " characters";
            for (const FontFaceNeed& face : family.faces)
                if (face.face != FontFace::Regular)
                    std::cout << ", " << FontFaceName(face.face);
            std::cout << "\n";
            EXPECT_FALSE(family.family.empty()) << name;
            EXPECT_FALSE(family.characters.empty()) << name << " " << family.family;
            EXPECT_GT(family.events, 0u) << name << " " << family.family;
            // A backslash, a closing brace or a character below U+0020 among the drawn characters
            // would mean markup, or a control character, was taken for text.
            for (char32_t c : family.characters)
                EXPECT_TRUE(c != U'\\' && c != U'}' && c >= 0x20)
                    << name << " " << family.family << " draws U+" << std::hex << unsigned(c);
        }
    }
    EXPECT_GE(scripts, 20u);
}

// Families checked by hand in the files, with characters their lines draw.
TEST(RealFontNeeds, FamiliesCheckedByHand) {
    struct Case {
        const char* file;
        const char* family;
        FontFace face;
        const char* draws;  // each of these among its characters
        bool vertical;
        const char* why;
    };
    const Case cases[] = {
        {"cn-jp.kagemusha.ass", "微软雅黑", FontFace::Regular, "うむ", false,
         "the Japanese line after \\N{\\rjp} returns to the jp style, also 微软雅黑"},
        {"cn-en.bird-box.ass", "微软雅黑", FontFace::Regular, "RaeinortuwyU", false,
         "the English line after \\N{\\fn微软雅黑}{\\b0}"},
        {"cn-en.bird-box.ass", "Arial", FontFace::Regular, "不可是瑞", false,
         "the Chinese line in the Default style"},
        {"en.short-format-line.ssa", "Arial", FontFace::BoldItalic, "Egnv", false,
         "a bold style (-1) with {\\i1}: \"Everything's under control.\""},
        {"tc.dangaizer3.v4.ssa", "華康華綜體W5", FontFace::Regular, "的", false,
         "an SSA [V4 Styles] font"},
        {"pysubs2.attached-fonts.ass", "Arial", FontFace::Regular, " .Tbeilstu", false,
         "\"Test subtitle.\", spaces drawn"},
        {"neko.7dayswar.SC.ass", "MZhiHei PRC UltraBold", FontFace::Regular, "报警", false,
         "a sign's \\fn"},
        {"neko.bocchi06.TC.ass", "FZYaSong-H-GBK", FontFace::Regular, "幸循環福", false,
         "a sign's \\fn among \\fscx and \\pos"},
        {"neko.oomuro-ke.JPTC.ass", "FOT-TsukuARdGothic Std D", FontFace::Regular, "あすり", false,
         "one name in a staff line, between {\\fn...} and {\\r}"},
        {"cn-en.ssk-this-is-us.ass", "Ping Hei", FontFace::Bold, "KS字幕组", false,
         "{\\fnPing Hei\\b1} on a logo line whose drawings are no text"},
        {"neko.kiminami.sc.ass", "A-OTF Shin Maru Go Pr6N DB", FontFace::Regular, "BS", true,
         "\\fn@A-OTF Shin Maru Go Pr6N DB: vertical, the same family"},
        {"neko.kiminami.sc.ass", "Tensentype JiaLiZhuncuYuanGB18030", FontFace::Regular, "开始正要",
         true, "after {\\r}, the ED-CH style's vertical font"},
    };
    // Each row finds its family by name, checks whether it is vertical, then checks that every
    // listed character appears in the given face.
    for (const Case& c : cases) {
        const AssFontNeeds needs = NeedsOf(kFolder / c.file);
        const FontFamilyNeed* family = Family(needs, c.family);
        ASSERT_TRUE(family) << c.file << " " << c.family << ": " << c.why;
        EXPECT_EQ(family->vertical, c.vertical) << c.file << " " << c.family;
        const std::string drawn = Drawn(*family, c.face);
        std::string missing;
        // Steps through draws one UTF-8 character at a time, taking the length from the lead byte:
        // below 0x80 one byte, below 0xE0 two, below 0xF0 three, else four. For example, 微 starts
        // with 0xE5, so it takes 3 bytes.
        for (std::size_t at = 0; at < std::string_view(c.draws).size();) {
            const std::size_t length = (static_cast<unsigned char>(c.draws[at]) < 0x80)   ? 1
                                       : (static_cast<unsigned char>(c.draws[at]) < 0xE0) ? 2
                                       : (static_cast<unsigned char>(c.draws[at]) < 0xF0) ? 3
                                                                                          : 4;
            const std::string one(c.draws + at, length);
            // Every absent character is collected, so a failure names all of them at once.
            if (drawn.find(one) == std::string::npos)
                missing += one;
            at += length;
        }
        EXPECT_EQ(missing, "") << c.file << " " << c.family << ": " << c.why;
    }
}

// Styles that no drawn event uses, and the fonts of Comment lines, are not asked for.
TEST(RealFontNeeds, UnusedStylesAreNotNeeded) {
    // Only one family is expected, so any family from a style the drawn lines never use would fail
    // the count.
    const AssFontNeeds kagemusha = NeedsOf(kFolder / "cn-jp.kagemusha.ass");
    EXPECT_EQ(kagemusha.families.size(), 1u) << "the message style (@华文行楷) draws nothing";
    EXPECT_FALSE(Family(kagemusha, "华文行楷"));
    const AssFontNeeds ssk = NeedsOf(kFolder / "cn-en.ssk-this-is-us.ass");
    EXPECT_FALSE(Family(ssk, "宋体")) << "the 左对齐 style draws nothing";
}

// pysubs2's script carries two fonts; the report gives their names and decoded sizes.
TEST(RealFontNeeds, EmbeddedFontsAreListed) {
    // Through ReadAssFontNeeds, embedded fonts come with names and decoded sizes, but their bytes
    // are left empty.
    const AssFontNeeds needs = NeedsOf(kFolder / "pysubs2.attached-fonts.ass");
    ASSERT_EQ(needs.embedded.fonts.size(), 2u);
    EXPECT_EQ(needs.embedded.fonts[0].fileName, "EBGaramond08-Regular_0.ttf");
    EXPECT_EQ(needs.embedded.fonts[1].fileName, "EBGaramond08-Italic_0.ttf");
    EXPECT_GT(needs.embedded.fonts[0].size, 100000u);
    EXPECT_TRUE(needs.embedded.fonts[0].bytes.empty());
}

}  // namespace
}  // namespace varneth::pack
