#pragma once
// The language tags a subtitle's name carries beside its video, per family of players. "chs"
// writes the tags Chinese fansub packs and players built for them read (chs, cht, chs.eng,
// cht.eng, eng); "iso" ends the name with an ISO 639-1 code, which the media servers and
// players that read codes take for the subtitle's language.
//
// From the players' own documentation and trackers:
// - Plex reads an ISO 639-1 or ISO 639-2/B code just before the extension ("Movie.zh.srt"); it
//   has no code for the script, and Chinese users name traditional subtitles ".zh" as well.
// - Jellyfin reads a language code or name in the name and, when there are several, takes the
//   last one; "chs" and "cht" are no languages to it and "zh-CN" was not read either.
// - Emby reads ISO codes, and since 4.4 also "chs"/"cht" and "zh-cn"/"zh-tw" for the script.
// - Kodi reads the part before the extension as a language name or ISO 639 code.
// - mpv takes the part before the extension as the track's language and matches it against the
//   user's --slang list, whatever its spelling ("zh", "chi", "chs").
// - PotPlayer shows the name's tag and sorts Chinese subtitles by "chs"/"cht" ("简体"/"繁体").
// So "iso" writes "zh" and "en", last; the script and the second language go before the code, so
// simplified and traditional stay apart on disk and the players still read Chinese:
// "chs.zh", "cht.zh", "chs.eng.zh", "cht.eng.zh", "en". Plex, Jellyfin, Kodi and Emby read
// "iso"; PotPlayer and mpv with a Chinese --slang read "chs"; Emby reads both.
#include <string_view>

#include "pack/video_naming.h"

namespace varneth::pack {

enum class NamingProfile { Chs, Iso };

// "chs", "iso", as the command line writes them.
std::string_view NamingProfileName(NamingProfile profile);
bool ParseNamingProfile(std::string_view name, NamingProfile& out);

// The tag the profile writes for the language; empty for Unknown.
std::string_view ProfileTagText(LanguageTag tag, NamingProfile profile);

}  // namespace varneth::pack
