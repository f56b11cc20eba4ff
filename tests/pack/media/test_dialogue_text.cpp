/*
 * Checks that an ASS event's text keeps only what a viewer reads, and that an event line is split
 * into its fields. Override blocks, karaoke and drawings are dropped. Breaks become newlines, and
 * hard spaces become spaces. Unclosed braces and stray backslashes stay as written.
 */
#include <gtest/gtest.h>

#include "pack/media/dialogue_text.h"

namespace varneth::pack::media {
namespace {

TEST(DialogueText, KeepsOnlyTheWordsAViewerReads) {
    struct Case {
        const char* why;
        const char* ass;
        const char* text;
    };
    // Only a nonzero \p starts a drawing, which lasts until \p0. \pos and \pbo are not drawings.
    const Case cases[] = {
        {"override tags", R"({\an8\pos(10,20)}Hello {\i1}there{\i0})", "Hello there"},
        {"hard and soft breaks", R"(One\NTwo\nThree)", "One\nTwo\nThree"},
        {"a hard space", R"(a\hb)", "a b"},
        {"a drawing goes whole", R"({\p1}m 0 0 l 10 0 10 10{\p0}Sign)", "Sign"},
        {"a drawing with a scale", R"(A{\p4}m 0 0 b 1 1 2 2)", "A"},
        {"\\pos is no drawing", R"({\pos(1,2)}{\pbo0}Text)", "Text"},
        {"an unclosed brace is text", "Price {5", "Price {5"},
        {"empty lines and spaces go", R"(  \N  Only  \N)", "Only"},
        {"karaoke", R"({\k20}La{\k30}la)", "Lala"},
        {"a backslash that is no escape", R"(C:\path)", R"(C:\path)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DialogueText(c.ass), c.text) << c.why;
    }
}

TEST(DialogueText, SplitsAnEventLineAtItsEightFields) {
    // The text field starts after the eighth comma, so later commas stay in the text. The style is
    // the third field.
    const DialogueEvent event = DialogueFromEvent("3,0,Sign,Name,0,0,0,,Text, with, commas");
    EXPECT_EQ(event.style, "Sign");
    EXPECT_EQ(event.text, "Text, with, commas");
    // A line with too few fields still gives its last field as the text.
    EXPECT_EQ(DialogueFromEvent("broken,line").text, "line");
}

}  // namespace
}  // namespace varneth::pack::media
