#include "subtitle_files.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "demo_packs.h"
#include "encoded_text.h"
#include "support/pack_writers.h"

namespace varneth::demo {

namespace {

struct Line {
    const char* chinese;
    const char* traditional;
    const char* english;
};
const Line kLines[] = {
    {"你听到了吗？", "你聽到了嗎？", "Did you hear that?"},
    {"我们没有多少时间了。", "我們沒有多少時間了。", "We don't have much time."},
    {"别回头，一直往前走。", "別回頭，一直往前走。", "Don't look back. Keep going."},
    {"这不是你的错。", "這不是你的錯。", "It wasn't your fault."},
    {"信号又断了。", "信號又斷了。", "The signal is gone again."},
    {"天亮之前我们必须离开。", "天亮之前我們必須離開。", "We have to leave before dawn."},
    {"你到底是谁？", "你到底是誰？", "Who are you, really?"},
    {"我一直在等你。", "我一直在等你。", "I've been waiting for you."},
    {"把灯关掉。", "把燈關掉。", "Turn off the lights."},
    {"他们来了。", "他們來了。", "They're here."},
    {"相信我，就这一次。", "相信我，就這一次。", "Trust me, just this once."},
    {"地图上没有这个地方。", "地圖上沒有這個地方。", "This place isn't on the map."},
};
constexpr int kLineCount = static_cast<int>(sizeof kLines / sizeof kLines[0]);

enum class Language { Chinese, Traditional, English, Both };

struct Cue {
    int startMs, endMs;
    const Line* line;
};

std::vector<Cue> CuesFor(const Subtitle& subtitle, int link) {
    std::vector<Cue> cues;
    int at = 1200 + (subtitle.id % 7) * 300;
    const int count = 5 + (subtitle.id + link) % 4;
    for (int i = 0; i < count; ++i) {
        const int length = 1800 + ((subtitle.id >> i) % 5) * 400;
        cues.push_back({at, at + length, &kLines[(subtitle.id + i * 5 + link) % kLineCount]});
        at += length + 700 + (i % 3) * 900;
    }
    return cues;
}

std::string Time(int ms, bool srt) {
    char text[32];
    if (srt) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d,%03d", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d:%02d.%02d", ms / 3600000, ms / 60000 % 60,
                      ms / 1000 % 60, ms % 1000 / 10);
    }
    return text;
}

std::string TextOf(const Line& line, Language language, const char* newline) {
    switch (language) {
        case Language::Chinese:
            return line.chinese;
        case Language::Traditional:
            return line.traditional;
        case Language::English:
            return line.english;
        default:
            return std::string(line.chinese) + newline + line.english;
    }
}

std::string Srt(const Subtitle& subtitle, int link, Language language) {
    std::string out;
    int number = 1;
    for (const Cue& cue : CuesFor(subtitle, link)) {
        out += std::to_string(number++) + "\r\n" + Time(cue.startMs, true) + " --> " +
               Time(cue.endMs, true) + "\r\n" + TextOf(*cue.line, language, "\r\n") + "\r\n\r\n";
    }
    return out;
}

std::string Ass(const Subtitle& subtitle, int link) {
    std::string out =
        "[Script Info]\r\n"
        "Title: " +
        subtitle.englishName +
        "\r\n"
        "ScriptType: v4.00+\r\n"
        "PlayResX: 1920\r\n"
        "PlayResY: 1080\r\n"
        "\r\n"
        "[V4+ Styles]\r\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
        "Style: Default,Noto Sans CJK SC,64,&H00FFFFFF,&H000000FF,&H00202020,&H80000000,0,0,0,"
        "0,100,100,0,0,1,2,1,2,20,20,40,1\r\n"
        "\r\n"
        "[Events]\r\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";
    for (const Cue& cue : CuesFor(subtitle, link)) {
        out += "Dialogue: 0," + Time(cue.startMs, false) + "," + Time(cue.endMs, false) +
               ",Default,,0,0,0,," + TextOf(*cue.line, Language::Both, "\\N") + "\r\n";
    }
    return out;
}

}  // namespace

// What a fansub group's ASS holds besides dialogue, all of the demo's own making: comments (the
// group's note and a checker's remark), a sign at the top of the screen, the opening song in
// Japanese with karaoke timing and its Chinese line, and a line spoken in Japanese. "只要对白"
// takes the comments, the sign and the karaoke timing out of an SRT, "只要中文" the Japanese.

std::string FansubAss(const Subtitle& subtitle, int link) {
    std::string out =
        "[Script Info]\r\n"
        "; 本字幕由 Lumora 演示字幕组制作，仅供学习交流\r\n"
        "Title: " +
        subtitle.chineseName + " " + subtitle.englishName +
        "\r\n"
        "ScriptType: v4.00+\r\n"
        "WrapStyle: 0\r\n"
        "ScaledBorderAndShadow: yes\r\n"
        "PlayResX: 1920\r\n"
        "PlayResY: 1080\r\n"
        "\r\n"
        "[V4+ Styles]\r\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
        "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
        "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
        "Style: Default,Noto Sans CJK SC,64,&H00FFFFFF,&H000000FF,&H00202020,&H80000000,0,0,0,"
        "0,100,100,0,0,1,2,1,2,20,20,40,1\r\n"
        "Style: Sign,Noto Serif CJK SC,56,&H00E0F0FF,&H000000FF,&H00303030,&H00000000,-1,0,0,"
        "0,100,100,2,0,1,3,0,8,20,20,60,1\r\n"
        "Style: OP-JP,Noto Sans CJK JP,48,&H00FFD0A0,&H00FFFFFF,&H00402010,&H00000000,0,0,0,"
        "0,100,100,0,0,1,2,0,8,20,20,20,1\r\n"
        "Style: OP-CN,Noto Sans CJK SC,44,&H00FFFFFF,&H000000FF,&H00402010,&H00000000,0,0,0,"
        "0,100,100,0,0,1,2,0,8,20,20,80,1\r\n"
        "\r\n"
        "[Events]\r\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n"
        "Comment: 0,0:00:00.00,0:00:00.00,Default,,0,0,0,,翻译：小林　校对：阿青　时间轴：木木\r\n"
        "Dialogue: 0,0:00:00.20,0:00:03.80,OP-JP,,0,0,0,karaoke,"
        "{\\k30}よ{\\k30}る{\\k40}の{\\k60}う{\\k50}た{\\k70}を\r\n"
        "Dialogue: 0,0:00:00.20,0:00:03.80,OP-CN,,0,0,0,,唱一首夜之歌\r\n";
    const std::vector<Cue> cues = CuesFor(subtitle, link);
    // The sign names the place as the first line is spoken; a checker left a remark on the third.
    out += "Dialogue: 1," + Time(cues.front().startMs, false) + "," +
           Time(cues.front().endMs, false) + ",Sign,,0,0,0,,{\\an8\\pos(960,120)\\fad(300,300)}" +
           subtitle.chineseName + "　第一站\r\n";
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const Cue& cue = cues[i];
        const std::string when = Time(cue.startMs, false) + "," + Time(cue.endMs, false);
        if (i + 1 == cues.size()) {
            // The last line is spoken in Japanese: the translation above it.
            out += "Dialogue: 0," + when +
                   ",Default,,0,0,0,,我们还会再见的吧？\\Nまた会えるよね？\r\n";
            continue;
        }
        out += "Dialogue: 0," + when + ",Default,,0,0,0,," +
               TextOf(*cue.line, Language::Both, "\\N{\\fs40}") + "\r\n";
        if (i == 2)
            out += "Comment: 0," + when + ",Default,,0,0,0,,校对：这句原片声音很小，按口型翻的\r\n";
    }
    return out;
}

namespace {

// The demo's own texts, written in the encodings that uploads use. Every character of the lines
// above exists in each of them, so nothing is lost.
std::string Encode(const std::string& utf8, const char* encoding) {
    return EncodeUtf8As(utf8, encoding).value_or(utf8);
}

// What an upload's pack usually holds: one file per language, each in the encoding its
// subtitle group tends to use.
std::vector<PackFile> LanguageFiles(const Subtitle& subtitle, int link) {
    const std::string base = subtitle.releaseName;
    return {
        {base + ".简体.srt", Encode(Srt(subtitle, link, Language::Chinese), "GB18030")},
        {base + ".繁体.srt", Encode(Srt(subtitle, link, Language::Traditional), "BIG5")},
        {base + ".双语.ass", "\xEF\xBB\xBF" + FansubAss(subtitle, link)},
        {base + ".English.srt", Srt(subtitle, link, Language::English)},
    };
}

// A TV upload of a whole season: twelve episodes, each in simplified Chinese, in English and as
// the group's bilingual ASS, named the way many groups name them, in code page 936 without the
// zip's UTF-8 flag.
SubtitleFile SeasonPack(const Subtitle& subtitle) {
    char season[8];
    std::snprintf(season, sizeof season, "S%02d", subtitle.season);
    std::vector<PackFile> files;
    for (int episode = 1; episode <= kSeasonEpisodes; ++episode) {
        char code[16];
        std::snprintf(code, sizeof code, "%sE%02d", season, episode);
        Subtitle one = subtitle;
        one.episode = episode;
        one.id = subtitle.id + episode;  // other lines in every episode
        const std::string base = subtitle.chineseName + "." + code;
        files.push_back({base + ".简体.srt", Encode(Srt(one, 1, Language::Chinese), "GB18030")});
        files.push_back({base + ".英文.srt", Srt(one, 1, Language::English)});
        files.push_back({base + ".双语.ass", "\xEF\xBB\xBF" + FansubAss(one, 1)});
    }
    std::string name = subtitle.releaseName;
    if (const auto at = name.find(season); at != std::string::npos)
        name = name.substr(0, at) + season + ".Complete";
    return {name + ".zip", "application/zip", MakeZip(files, ZipNames::CodePage936)};
}

}  // namespace

bool IsSeasonPackLink(const Subtitle& subtitle, int link) {
    return subtitle.seasonPack && link == 1;
}

SubtitleFile MakeSubtitleFile(const Subtitle& subtitle, int link) {
    if (IsSeasonPackLink(subtitle, link))
        return SeasonPack(subtitle);
    const std::string base = subtitle.releaseName;
    switch ((subtitle.id + link) % 7) {
        case 0:
            return {base + ".chs.srt", "application/x-subrip", Srt(subtitle, link, Language::Both)};
        case 1:
            return {base + ".chs.eng.ass", "text/x-ssa", Ass(subtitle, link)};
        case 2:
            return {base + ".zip", "application/zip",
                    MakeZip(LanguageFiles(subtitle, link), ZipNames::CodePage936)};
        case 3: {
            std::vector<PackFile> files = LanguageFiles(subtitle, link);
            files.erase(files.begin() + 1);  // no traditional one in this upload
            for (PackFile& file : files)
                file.name = "Subs/" + file.name;
            return {base + ".7z", "application/x-7z-compressed", Make7z(files)};
        }
        case 4: {
            // A RAR of stored entries, with the zip of all languages inside it.
            const std::string zip = MakeZip(LanguageFiles(subtitle, link), ZipNames::CodePage936);
            const std::string note = "Subtitles for " + subtitle.englishName + ".\r\n";
            return {base + ".rar", "application/vnd.rar",
                    testing::MakeRar5({{base + ".zip", zip}, {"说明.txt", note}})};
        }
        case 5:
            return {base + ".cht.srt", "application/x-subrip",
                    "\xFF\xFE" + Encode(Srt(subtitle, link, Language::Traditional), "UTF-16LE")};
        default: {
            // The uploader locked the traditional subtitle, the rest is open.
            std::vector<PackFile> files = LanguageFiles(subtitle, link);
            const std::string locked = MakeZip({files[1]}, ZipNames::Utf8, "lumora");
            files.erase(files.begin() + 1);
            files.push_back({base + ".繁体.zip", locked});
            return {base + ".pack.zip", "application/zip", MakeZip(files, ZipNames::Utf8)};
        }
    }
}

}  // namespace varneth::demo
