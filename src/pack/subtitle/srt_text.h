#pragma once
// A cue's text as SRT writes it: lines joined by '\n', italics and bold as <i> and <b>, nothing
// else of the source's markup. Empty when nothing visible is left, so that the cue can go.
#include <string>
#include <string_view>

namespace varneth::pack {

// ASS text: {\i1}…{\i0} and {\b1}…{\b0} become tags, other override blocks go, a drawing
// ({\p1}…{\p0}) goes whole, karaoke syllables join, "\N" and "\n" break, "\h" is U+00A0.
std::string AssTextToSrt(std::string_view assText);
// WebVTT text: <i>, <b> and <u> stay, other tags (voices, classes, timestamps, ruby) go, and the
// character references are written out.
std::string VttTextToSrt(std::string_view vttText);
// SRT text for a TV: ASS override blocks go ("{\\an8}" and the other top positions become one
// "{\\an8}" at the start), tags other than <i>, <b>, <u> and <font color> go, and the character
// references are written out.
std::string CleanSrtText(std::string_view srtText);
// SRT text as read: its lines without blank ones, which would end the cue.
std::string SrtTextToSrt(std::string_view srtText);

}  // namespace varneth::pack
