#pragma once
// The language tags a subtitle's name carries beside its video, per family of players. "chs"
// writes the tags Chinese fansub packs and players built for them read (chs, cht, chs.eng,
// cht.eng, eng); "iso" ends the name with an ISO 639-1 code, which the media servers and
// players that read codes take for the subtitle's language.
//
// What each reads, from its documentation and its own tracker:
// - Plex: an ISO 639-1 or ISO 639-2/B code just before the extension ("Movie.en.srt",
//   "Movie.en.forced.srt"); no code for the script: its Chinese users name traditional ".zh" too.
// - Jellyfin (docs, "External files"): a language code or name in the name; with several, the
//   last one wins. Its tracker: "chs", "cht", "zh-cn" were not read as languages (#6302, #9285).
// - Emby: ISO codes; "chs" and "zh-cn" tell simplified from traditional since 4.4 (#3588).
// - Kodi (wiki, "Subtitles"): the part before the extension, a language name or ISO 639 code.
// - mpv: the part before the extension becomes the track's language, matched against the user's
//   --slang list as written, so "zh" and "chs" both work when listed.
// - PotPlayer: no documentation found on this; it shows the file's name, so "chs"/"cht" read best.
// So "iso" ends the name with "zh" or "en", the code all four media servers read, and puts the
// script (and a second language) before it, which they pass over: simplified and traditional stay
// apart on disk and the servers still see Chinese: "chs.zh", "cht.zh", "chs.eng.zh",
// "cht.eng.zh", "en". Plex, Jellyfin, Kodi and Emby read "iso"; PotPlayer and mpv read either.
#include <string_view>

#include "pack/encoding/language_guess.h"

namespace varneth::pack {

enum class NamingProfile { Chs, Iso };

// "chs", "iso", as the command line writes them.
std::string_view NamingProfileName(NamingProfile profile);
bool ParseNamingProfile(std::string_view name, NamingProfile& out);

// The tag the profile writes for the language; empty for Unknown.
std::string_view ProfileTagText(LanguageTag tag, NamingProfile profile);

}  // namespace varneth::pack
