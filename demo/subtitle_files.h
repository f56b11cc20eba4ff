#pragma once
// The files behind the demo's download links: small real subtitles in SRT and ASS (one of them
// UTF-16), and packs holding one file per language: a zip with code-page-936 names, a 7z, a RAR
// with the zip inside, and a zip whose traditional subtitle is locked with a passphrase; and for
// some TV rows, a season pack of twelve episodes in two languages and the group's bilingual ASS.
// The ASS of the film and season packs is a fansub group's: signs, a karaoke song, comments and a
// Japanese line besides the dialogue.
#include <string>

#include "demo_catalogue.h"

namespace varneth::demo {

struct SubtitleFile {
    std::string name;  // ASCII file name, e.g. The.Silent.Tracker.2019.1080p-FRDS.chs.srt
    std::string contentType;
    std::string bytes;
};

// Whether link `link` (1-based) of a TV subtitle leads to a pack of the whole season.
bool IsSeasonPackLink(const Subtitle& subtitle, int link);

// The group's bilingual ASS in the packs of link `link` (1-based) of a subtitle.
std::string FansubAss(const Subtitle& subtitle, int link);

// Download link `link` (1-based) of a subtitle.
SubtitleFile MakeSubtitleFile(const Subtitle& subtitle, int link);

}  // namespace varneth::demo
