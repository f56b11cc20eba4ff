#pragma once
// The words of a subtitle event as FFmpeg's text decoders give it: an ASS event line
// ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text"), whatever the track's own
// format was. Only the text the viewer reads is kept: override tags ({\i1}, {\pos(…)}) go, a
// drawing ({\p1}m 0 0 l …{\p0}) goes whole, \N and \n break the line, \h is a space.
#include <string>
#include <string_view>

namespace varneth::pack::media {

struct DialogueEvent {
    std::string style;
    std::string text;  // lines joined by '\n', each trimmed, empty lines dropped
};

DialogueEvent DialogueFromEvent(std::string_view event);

// The text part alone, for an event's last field.
std::string DialogueText(std::string_view assText);

}  // namespace varneth::pack::media
