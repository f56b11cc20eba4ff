// The fonts a made script needs, one rule a row: what is drawn counts, in the font and face a
// player picks for it; markup, drawings and lines nobody sees do not.
#include <gtest/gtest.h>

#include <string>

#include "font_summary.h"
#include "pack/fonts/font_needs.h"

namespace varneth::pack {
namespace {

using testing::Summary;

// A V4+ script with four styles: Default (Arial), Sign (vertical 黑体, bold), Italic (Georgia,
// italic) and Unused (a font no event draws in), then the given events.
std::string Script(std::string_view events, std::string_view head = {}) {
    // The head text goes right after the ScriptType line, so rename comments passed in by
    // RenameCommentsGiveTheRealFamily land inside [Script Info], ahead of the styles.
    std::string script = "[Script Info]\nScriptType: v4.00+\n";
    script += head;
    // The Italic style's font is written " Georgia " with spaces around it, and the expected
    // "Georgia(italic)" shows they are trimmed. The Sign style's "@黑体" with Bold -1 is expected to
    // report as "黑体(bold)@".
    script +=
        "\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,"
        "100,0,0,1,2,2,2,10,10,10,1\n"
        "Style: Sign,@黑体,40,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,-1,0,0,0,100,"
        "100,0,0,1,2,2,8,10,10,10,134\n"
        "Style: Italic, Georgia ,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,-1,0,0,"
        "100,100,0,0,1,2,2,2,10,10,10,1\n"
        "Style: Unused,Unused Font,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,"
        "100,100,0,0,1,2,2,2,10,10,10,1\n"
        "\n[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
    // Events are appended after the Format line as given, so each event string must end in its own
    // newline, as Dialogue's do.
    script += events;
    return script;
}

// Every line is shown from 1 s to 2 s, with an empty Name and Effect and zero margins. The text is
// the last field, so commas inside it stay part of the text.
std::string Dialogue(std::string_view style, std::string_view text) {
    return "Dialogue: 0,0:00:01.00,0:00:02.00," + std::string(style) + ",,0,0,0,," +
           std::string(text) + "\n";
}

// The expected strings list families, faces and characters sorted, not in drawn order. Faces come
// in the order regular, bold, italic, bold italic. Characters are sorted by code point: "标志" drawn
// reads "志标", since 志 U+5FD7 comes before 标 U+6807.
TEST(FontNeeds, EachRuleOfWhatIsDrawn) {
    struct Case {
        const char* why;
        std::string events;
        const char* expected;
    };
    const Case cases[] = {
        {"a Dialogue line draws in its style's font; unused styles need nothing",
         Dialogue("Default", "Hi"), "Arial=Hi"},
        {"a Comment line is never drawn",
         Dialogue("Default", "a") + "Comment: 0,0:00:01.00,0:00:02.00,Italic,,0,0,0,,Never\n",
         "Arial=a"},
        {"bold and italic styles pick their faces; '@' is the same family, drawn vertically",
         Dialogue("Sign", "标志") + Dialogue("Italic", "it"),
         "Georgia(italic)=it; 黑体(bold)@=志标"},
        {"\\fn switches the family, an empty \\fn returns to the style's",
         Dialogue("Default", "a{\\fnTimes New Roman}b{\\fn}c"), "Arial=ac; Times New Roman=b"},
        {"\\b and \\i pick faces; \\b700 is bold, \\b400 and a bare \\b go back",
         Dialogue("Default", "{\\b1}B{\\i1}X{\\b0}I{\\i}r{\\b700}W{\\b400}n"),
         "Arial=nr; Arial(bold)=BW; Arial(italic)=I; Arial(bold italic)=X"},
        {"tags that only begin with b, i or p change no face and start no drawing",
         Dialogue("Default", "{\\be1\\blur2\\bord3\\iclip(0,0,1,1)\\pos(1,2)\\pbo5}k"), "Arial=k"},
        {"\\r returns to the line's style, \\rName to that style's font and face",
         Dialogue("Default", "{\\fnX\\b1}a{\\r}b{\\rSign}c{\\rNoSuchStyle}d"),
         "Arial=bd; X(bold)=a; 黑体(bold)@=c"},
        {"after \\rName, a bare \\b and an empty \\fn return to that style, not the line's",
         Dialogue("Default", "{\\rSign\\b0}x{\\b}y{\\fnZ}z{\\fn}w"),
         "Z(bold)=z; 黑体@=x; 黑体(bold)@=wy"},
        {"breaks and hard spaces are layout, spaces are drawn",
         Dialogue("Default", "a\\Nb\\nc\\hd e"), "Arial= abcde"},
        {"a drawing's commands are no characters; \\p0 ends it",
         Dialogue("Default", "{\\p1}m 0 0 l 10 10{\\p0}Z"), "Arial=Z"},
        {"\\r also ends a drawing", Dialogue("Default", "{\\p2}m 0 0 l 1 1{\\r}Q"), "Arial=Q"},
        {"note blocks and markup are not shown; an unclosed brace is",
         Dialogue("Default", "{original line}x{\\fs20}y{z"), "Arial=xyz{"},
        {"families compare without letter case; the first spelling names them",
         Dialogue("Default", "{\\fnSimHei}a{\\fnSIMHEI}b{\\fn@simhei}c"), "SimHei@=abc"},
        {"a font named inside \\t still counts", Dialogue("Default", "{\\t(0,500,\\fnX)}k"), "X=k"},
        {"a style the script lacks is drawn in Default", Dialogue("Nowhere", "u"), "Arial=u"},
        {"the style name is found with a leading '*' and in other letter case",
         Dialogue("*sign", "v"), "黑体(bold)@=v"},
        {"an event that ends as it starts is never shown",
         Dialogue("Default", "a") + "Dialogue: 0,0:00:02.00,0:00:02.00,Italic,,0,0,0,,never\n",
         "Arial=a"},
        {"characters outside the BMP are kept whole", Dialogue("Default", "😀𠀀"), "Arial=😀𠀀"},
    };
    // Each case is wrapped in the same four-style script, and Summary flattens the report into one
    // comparable line.
    for (const Case& c : cases)
        EXPECT_EQ(Summary(ReadAssFontNeeds(Script(c.events))), c.expected) << c.why;
}

// Arial's 4 events are: the first line (its "a" before \fnX), the second line, and both "Missing"
// lines, which fall back to Default. X counts 1 event, so one line can count for two families.
// Both Missing events share a single note.
TEST(FontNeeds, CountsEventsAndNotesWhatItGuessed) {
    const AssFontNeeds needs =
        ReadAssFontNeeds(Script(Dialogue("Default", "a{\\fnX}b") + Dialogue("Default", "c") +
                                Dialogue("Missing", "d") + Dialogue("Missing", "e")));
    ASSERT_EQ(needs.families.size(), 2u);
    EXPECT_EQ(needs.families[0].family, "Arial");
    EXPECT_EQ(needs.families[0].events, 4u);
    EXPECT_EQ(needs.families[1].events, 1u);
    ASSERT_EQ(needs.notes.size(), 1u);
    EXPECT_EQ(needs.notes[0],
              "2 events of the style \"Missing\", which the script does not define: drawn in its "
              "Default style");
}

// With no styles section and no Default, "ab" is drawn in no named font. Only Kai, from the \fn
// override, is reported. The second note counts those 2 characters.
TEST(FontNeeds, WithoutADefaultStyleAnUnknownStyleNamesNoFont) {
    const std::string script =
        "[Events]\nFormat: Layer, Start, End, Style, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.00,Main,ab{\\fnKai}c\n";
    const AssFontNeeds needs = ReadAssFontNeeds(script);
    EXPECT_EQ(Summary(needs), "Kai=c");
    ASSERT_EQ(needs.notes.size(), 2u);
    EXPECT_NE(needs.notes[0].find("drawn in the player's own font"), std::string::npos);
    EXPECT_EQ(needs.notes[1], "2 characters are drawn in a font no style or override names");
}

// The loop runs from 0 through kMaxFontFamilies inclusive, one family more than allowed. Default's
// Arial draws nothing, since the text starts with \fn. Once over the limit, the whole family list
// is dropped, not cut short.
TEST(FontNeeds, ThousandsOfFamiliesAreRefusedNotHeld) {
    std::string text;
    for (std::size_t i = 0; i <= kMaxFontFamilies; ++i)
        text += "{\\fnF" + std::to_string(i) + "}x";
    const AssFontNeeds needs = ReadAssFontNeeds(Script(Dialogue("Default", text)));
    EXPECT_TRUE(needs.families.empty());
    EXPECT_EQ(needs.problem,
              "the script names more than 1000 font families, more than any "
              "player is asked to find");
    // One family fewer is a report.
    text.erase(text.rfind("{"));
    // Erasing from the last "{" removes the final "{\fnF…}x", leaving exactly 1000 families, which
    // is accepted.
    EXPECT_EQ(ReadAssFontNeeds(Script(Dialogue("Default", text))).families.size(), 1000u);
}

// The rename prefix matches in any letter case and with or without a space after ";". A line with
// no " - " gives no rename. Each family keeps the spelling its \fn used ("5rcx1vz4"), while
// realFamily is found regardless of case.
TEST(FontNeeds, RenameCommentsGiveTheRealFamily) {
    const std::string head =
        "; Font Subset: 5RCX1VZ4 - 方正准圆_GBK\n"
        ";font subset: AB12CD34 - Source Han Sans SC Bold\n"
        "; Font Subset: broken line without a dash\n";
    const AssFontNeeds needs =
        ReadAssFontNeeds(Script(Dialogue("Default", "{\\fn5rcx1vz4}圆{\\fnAB12CD34}B"), head));
    ASSERT_EQ(needs.renames.size(), 2u);
    EXPECT_EQ(needs.renames[0], (FontRename{"5RCX1VZ4", "方正准圆_GBK"}));
    EXPECT_EQ(needs.renames[1], (FontRename{"AB12CD34", "Source Han Sans SC Bold"}));
    ASSERT_EQ(needs.families.size(), 2u);
    EXPECT_EQ(needs.families[0].family, "5rcx1vz4");
    EXPECT_EQ(needs.families[0].realFamily, "方正准圆_GBK");
    EXPECT_EQ(needs.families[1].family, "AB12CD34");
    EXPECT_EQ(needs.families[1].realFamily, "Source Han Sans SC Bold");
}

// In the SSA style, Bold and Italic are both -1, giving bold italic. Its events carry a Marked
// field instead of a Layer. A script with styles but no events, and an empty string, both report
// no family.
TEST(FontNeeds, SsaStylesAndAScriptWithNothingDrawn) {
    const std::string ssa =
        "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, TertiaryColour, "
        "BackColour, Bold, Italic, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
        "MarginV, AlphaLevel, Encoding\n"
        "Style: Default,華康儷中黑,24,16777215,0,0,0,-1,-1,1,1,0,2,20,20,10,0,136\n\n"
        "[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\nDialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,你好\n";
    EXPECT_EQ(Summary(ReadAssFontNeeds(ssa)), "華康儷中黑(bold italic)=你好");
    EXPECT_TRUE(ReadAssFontNeeds(Script("")).families.empty());
    EXPECT_TRUE(ReadAssFontNeeds("").families.empty());
}

}  // namespace
}  // namespace varneth::pack
