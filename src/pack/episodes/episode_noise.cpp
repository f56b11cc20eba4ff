#include "pack/episodes/episode_noise.h"
#include "text/ascii.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "pack/base/name_parts.h"
#include "pack/episodes/episode_scan.h"

namespace varneth::pack {
namespace {

using namespace episode_scan;

constexpr std::array<std::string_view, 24> kExtensions{
    "srt", "ass",  "ssa", "vtt", "sub",  "idx", "sup",  "smi", "txt", "mkv", "mp4",  "avi",
    "ts",  "m2ts", "wmv", "mov", "webm", "flv", "rmvb", "m4v", "rm",  "mpg", "mpeg", "lrc"};

// Longest first where one is the start of another, so that the longer wins.
constexpr std::array<std::string_view, 29> kCodecs{
    "e-ac-3", "e-ac3",  "eac3", "ac3",  "h.264", "h.265", "h264",  "h265", "x264",  "x265",
    "hevc",   "avc",    "av1",  "vp9",  "xvid",  "divx",  "aac",   "ddp",  "dd+",   "dd",
    "dts-hd", "truehd", "flac", "opus", "mp3",   "lpcm",  "10bit", "8bit", "10-bit"};

constexpr std::array<std::string_view, 4> kBitDepths{"hi10p", "ma10p", "12bit", "8-bit"};

constexpr std::array<int, 9> kResolutions{360, 480, 540, 576, 720, 1080, 1440, 2160, 4320};

// In place: a full-width digit (U+FF10 to U+FF19, EF BC 90 to EF BC 99) or parenthesis shrinks to
// one byte, the figure, en and em dashes (E2 80 92 to E2 80 94) to '-', and the underscore and
// plus that stand for spaces in some names ("Princess_Lover!_-_01", "Citrus+Episode+3") become
// spaces.
void LowerAndNarrowDigits(std::string& s) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.size(); ++i, ++out) {
        const char c = s[i];
        const auto third = static_cast<unsigned char>(At(s, i + 2));
        if (c == '\xEF' && At(s, i + 1) == '\xBC' && third >= 0x88 && third <= 0x99 &&
            (third >= 0x90 || third <= 0x89)) {
            s[out] = third >= 0x90 ? static_cast<char>('0' + (third - 0x90))
                                   : (third == 0x88 ? '(' : ')');
            i += 2;
        } else if (c == '\xE2' && At(s, i + 1) == '\x80' && third >= 0x92 && third <= 0x94) {
            s[out] = '-';
            i += 2;
        } else if (c == '_' || c == '+') {
            s[out] = ' ';
        } else {
            s[out] = text::AsciiLower(c);
        }
    }
    s.resize(out);
}

// `s` is a name's last part in lower case: its extension is all that follows the dot.
void DropExtension(std::string& s) {
    const std::string_view extension = ExtensionOf(s);
    if (!extension.empty() &&
        std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end())
        s.resize(s.size() - extension.size() - 1);
}

// " (1)", " (2)": the name a file manager gives a second copy.
void DropCopySuffix(std::string& s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (s.size() < 4 || s.back() != ')')
        return;
    const std::size_t open = s.rfind('(');
    if (open == std::string::npos || open == 0 || s[open - 1] != ' ')
        return;
    const auto number = DigitsAt(s, open + 1, 2);
    if (number && number->end == s.size() - 1)
        s.erase(open - 1);
}

bool HanUnitAt(std::string_view s, std::size_t i) {
    return HasAt(s, i, "集") || HasAt(s, i, "话") || HasAt(s, i, "話") || HasAt(s, i, "回") ||
           HasAt(s, i, "季");
}

// The length of the noise that starts at `i`, or 0. Every kind needs free space on both sides, so
// that "E1080" or "S2021E01" keep their numbers.
std::size_t NoiseAt(std::string_view s, std::size_t i) {
    if (!FreeBefore(s, i) || !(IsAlnum(s[i]) || s[i] == '[' || s[i] == '('))
        return 0;
    const auto freeAfter = [&](std::size_t end) { return !IsAlnum(At(s, end)); };

    // A CRC32: eight hex digits in brackets.
    if ((s[i] == '[' || s[i] == '(') && i + 9 < s.size() && (s[i + 9] == ']' || s[i + 9] == ')') &&
        std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    s.begin() + static_cast<std::ptrdiff_t>(i) + 9,
                    [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); })) {
        return 10;
    }
    if (const auto number = DigitsAt(s, i, 4)) {
        const std::size_t end = number->end;
        const int digits = static_cast<int>(end - i);
        // A year, unless it is written as an episode ("第2001集", "#2001").
        if (digits == 4 && number->value >= 1900 && number->value <= 2099 && freeAfter(end) &&
            !(i >= 3 && HasAt(s, i - 3, "第")) && !(i >= 1 && s[i - 1] == '#') &&
            !HanUnitAt(s, end)) {
            return 4;
        }
        const bool resolution = std::find(kResolutions.begin(), kResolutions.end(),
                                          number->value) != kResolutions.end();
        if (resolution && (At(s, end) == 'p' || At(s, end) == 'i') && freeAfter(end + 1))
            return end + 1 - i;
        // A resolution alone in brackets: "[720]".
        if (resolution && digits >= 3 && i > 0 && s[i - 1] == '[' && At(s, end) == ']')
            return end - i;
        if (digits == 1 && At(s, end) == 'k' && freeAfter(end + 1))
            return 2;  // 4K, 8K
        // A frame size: "1920x1080", "(1280*720)".
        if (digits >= 3 && (At(s, end) == 'x' || At(s, end) == '*')) {
            const auto height = DigitsAt(s, end + 1, 4);
            if (height && height->end - end - 1 >= 3 && freeAfter(height->end))
                return height->end - i;
        }
        // An audio layout standing alone ("DTS-HD MA 5.1").
        if (digits == 1 && At(s, end) == '.' && IsDigit(At(s, end + 1)) && freeAfter(end + 2) &&
            (HasAt(s, i, "5.1") || HasAt(s, i, "7.1") || HasAt(s, i, "2.0")))
            return 3;
        // "10bit", "8-bit" start with their digits: they are among the codecs below.
        if (At(s, end) != 'b' && At(s, end) != '-')
            return 0;
    }
    std::size_t best = 0;
    for (const std::string_view codec : kCodecs) {
        if (!HasAt(s, i, codec))
            continue;
        std::size_t end = i + codec.size();
        // An audio codec may carry its layout: "DDP5.1", "AAC2.0".
        if (IsDigit(At(s, end)) && At(s, end + 1) == '.' && IsDigit(At(s, end + 2)))
            end += 3;
        if (freeAfter(end))
            best = std::max(best, end - i);
    }
    for (const std::string_view depth : kBitDepths)
        if (HasAt(s, i, depth) && freeAfter(i + depth.size()))
            best = std::max(best, depth.size());
    return best;
}

}  // namespace

std::string CleanEpisodeName(std::string_view utf8Name) {
    std::string s(LastPart(utf8Name));
    LowerAndNarrowDigits(s);
    DropExtension(s);
    DropExtension(s);  // a video's name with ".srt" after it
    DropCopySuffix(s);

    // The kept runs are copied whole; the rules look back at the name as it was.
    std::string out;
    out.reserve(s.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t skip = NoiseAt(s, i);
        // A version after an episode's digits: "05v2" is episode 5.
        if (skip == 0 && s[i] == 'v' && i > 0 && IsDigit(s[i - 1]) && IsDigit(At(s, i + 1)) &&
            !IsAlnum(At(s, i + 2)))
            skip = 2;
        if (skip == 0) {
            ++i;
            continue;
        }
        out.append(s, kept, i - kept);
        i += skip;
        kept = i;
    }
    out.append(s, kept);
    return out;
}

}  // namespace varneth::pack
