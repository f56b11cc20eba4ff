// A font report goes to JSON and comes back as it went, from a real fansub script and from one
// with every field set; anything that is not a whole report is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pack/encoding/subtitle_text.h"
#include "pack/json/font_needs_json.h"

namespace varneth::pack {
namespace {

// Reads the file as raw bytes: binary mode keeps Windows from changing line ends, so the subtitle
// decoder sees the script exactly as stored on disk.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Builds a report with every field set away from its default. The character lists are given in
// ascending order with no repeats (space before 圆), which the reader requires, as the refusal
// cases below show.
AssFontNeeds Made() {
    AssFontNeeds needs;
    needs.families.push_back({"5RCX1VZ4",
                              "方正准圆_GBK",
                              {{FontFace::BoldItalic, {U' ', U'圆'}}},
                              {U' ', U'圆'},
                              3,
                              true});
    needs.renames.push_back({"5RCX1VZ4", "方正准圆_GBK"});
    needs.embedded.fonts.push_back({"a_0.ttf", 1234, {}, "no data"});
    needs.notes.push_back("a note");
    return needs;
}

TEST(FontNeedsJson, AReportComesBackAsItWent) {
    const std::filesystem::path real =
        std::filesystem::path(VARNETH_REAL_SUBTITLES) / "neko.bocchi06.TC.ass";
    // The script's bytes are decoded to UTF-8 before the font needs are collected; requiring more
    // than five families makes sure the real script yields a report of some size.
    const AssFontNeeds fromFile = ReadAssFontNeeds(DecodeSubtitle(ReadFile(real)).utf8);
    ASSERT_GT(fromFile.families.size(), 5u);
    // Three reports go round: one from a real script, the fully set one, and the empty default. On
    // failure, the first 200 characters of the JSON are printed.
    for (const AssFontNeeds& needs : {fromFile, Made(), AssFontNeeds{}}) {
        const std::string text = FontNeedsToJson(needs);
        AssFontNeeds back;
        ASSERT_TRUE(FontNeedsFromJson(text, back)) << text.substr(0, 200);
        EXPECT_EQ(back, needs);
    }
    // Pins the written form of a face entry: its characters as one ordered string, then the face
    // named in words.
    EXPECT_NE(FontNeedsToJson(Made()).find("{\"characters\":\" 圆\",\"face\":\"bold italic\"}"),
              std::string::npos);
}

TEST(FontNeedsJson, WhatIsNotAWholeReportIsRefused) {
    const std::string good = FontNeedsToJson(Made());
    // Each case edits one spot of a valid text. The EXPECT_NE names any search text that no longer
    // appears in the output.
    const auto changed = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case {
        const char* why;
        std::string text;
    } const cases[] = {
        {"not JSON", "{\"fonts\":"},
        {"no report", "{\"sync\":{}}"},
        {"a face no font has", changed("bold italic", "heavy")},
        {"characters out of order", changed("\" 圆\",\"face\"", "\"圆 \",\"face\"")},
        {"a character twice", changed("\" 圆\",\"face\"", "\"  \",\"face\"")},
        {"a count below zero", changed("\"events\":3", "\"events\":-3")},
        {"a size that is no number", changed("\"size\":1234", "\"size\":\"1234\"")},
        {"notes that are no strings", changed("[\"a note\"]", "[1]")},
        {"no problem field", changed("\"problem\":\"\",\"renames\"", "\"renames\"")},
    };
    for (const Case& c : cases) {
        // The output starts filled, with one extra note. Every refused text must leave that note
        // in place, so the reader never fills its output partway before refusing.
        AssFontNeeds out = Made();
        out.notes.push_back("untouched");
        EXPECT_FALSE(FontNeedsFromJson(c.text, out)) << c.why;
        EXPECT_EQ(out.notes.back(), "untouched") << c.why;
    }
}

}  // namespace
}  // namespace varneth::pack
