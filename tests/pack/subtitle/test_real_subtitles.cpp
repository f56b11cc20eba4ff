// Real subtitle files no one here wrote (../shared/fixtures/real-subtitles), each converted to SRT
// as a TV wants it: no markup left, dialogue-only leaving no flicker of one-frame cues and no
// touching copies, an OP effect file as its lyric lines, and each language choice leaving only its
// own lines. Prints, per ASS/SSA file, the cues with everything kept and with dialogue only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/encoding/line_language.h"
#include "pack/encoding/subtitle_text.h"
#include "pack/subtitle/subtitle_clock.h"
#include "pack/subtitle/subtitle_conversion.h"

namespace varneth::pack {
namespace {

struct Cue {
    std::int64_t startMs, endMs;
    std::string text;
};

std::vector<Cue> SrtCues(const std::string& srt) {
    std::vector<Cue> cues;
    const SubtitleDocument document = ReadSrt(srt);
    for (const SubtitleCue& cue : document.cues)
        cues.push_back({cue.startMs, cue.endMs, std::string(cue.text)});
    return cues;
}

std::size_t Overlaps(const std::vector<Cue>& cues) {
    std::size_t overlaps = 0;
    std::int64_t until = -1;
    for (const Cue& cue : cues) {
        overlaps += cue.startMs < until;
        until = std::max(until, cue.endMs);
    }
    return overlaps;
}

// Markup a TV would show as text: an ASS override other than "{\an8}" at the start, or a tag other
// than <i>, <b>, <u> and <font>.
std::string MarkupLeft(const std::string& text) {
    for (std::size_t at = text.find("{\\"); at != std::string::npos; at = text.find("{\\", at + 1))
        if (text.compare(at, 6, "{\\an8}") != 0 || at != 0)
            return text;
    for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        const std::size_t name = text[at + 1] == '/' ? at + 2 : at + 1;
        const std::string rest = text.substr(name, 5);
        const bool known = rest.rfind("i>", 0) == 0 || rest.rfind("b>", 0) == 0 ||
                           rest.rfind("u>", 0) == 0 || rest.rfind("font", 0) == 0;
        if (!known && name < text.size() && std::isalpha(static_cast<unsigned char>(text[name])))
            return text;
    }
    return {};
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

std::string Plain(std::string_view line) {
    std::string plain;
    bool inTag = false;
    for (char c : line) {
        if (c == '<' || c == '{')
            inTag = true;
        else if (c == '>' || c == '}')
            inTag = false;
        else if (!inTag)
            plain.push_back(c);
    }
    return plain;
}

TEST(RealSubtitles, EachFileAsATvWantsIt) {
    const std::filesystem::path folder = VARNETH_REAL_SUBTITLES;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no shared fixtures at " << folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() != ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 39u);

    for (const std::filesystem::path& file : files) {
        const std::string name = file.filename().string();
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const DecodedSubtitle decoded = DecodeSubtitle(bytes);
        const bool ass = file.extension() == ".ass" || file.extension() == ".ssa";

        SubtitleConversion everything{SubtitleTarget::Srt, LineChoice::Both, 0, {}, false};
        const SubtitleConversion dialogue{SubtitleTarget::Srt, LineChoice::Both, 0, {}, true};
        const ConvertedSubtitle all = ConvertSubtitle(decoded.utf8, everything);
        const ConvertedSubtitle kept = ConvertSubtitle(decoded.utf8, dialogue);
        const std::vector<Cue> before = SrtCues(all.text);
        const std::vector<Cue> after = SrtCues(kept.text);
        if (before.empty()) {
            EXPECT_FALSE(kept.changed) << name << ": nothing to convert is written as it came";
            EXPECT_FALSE(kept.notes.empty()) << name;
            continue;
        }
        ASSERT_EQ(kept.format, CueFormat::Srt) << name;
        ASSERT_FALSE(after.empty()) << name;

        std::size_t shortCues = 0, shortBefore = 0, touchingCopies = 0;
        for (const Cue& cue : before)
            shortBefore += cue.endMs - cue.startMs < 200 && cue.endMs > cue.startMs;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(MarkupLeft(after[i].text), "") << name;
            // A cue of no time is the file's own (no player shows it), not a flicker.
            shortCues +=
                after[i].endMs - after[i].startMs < 200 && after[i].endMs > after[i].startMs;
            for (std::size_t j = i + 1; j < after.size() && after[j].startMs <= after[i].endMs; ++j)
                touchingCopies += after[j].text == after[i].text;
        }
        EXPECT_EQ(touchingCopies, 0u) << name;
        // An effect's one-frame copies go; a file's own short cues (a test file's) may stay.
        if (ass)
            EXPECT_LE(shortCues * 50, after.size()) << name << ": " << shortCues << " under 200 ms";
        else
            EXPECT_LE(shortCues, shortBefore) << name;
        EXPECT_EQ(Overlaps(after), 0u) << name;
        if (name.find("-op") != std::string::npos) {
            EXPECT_GE(after.size(), 10u) << name;
            EXPECT_LE(after.size(), 200u) << name;
        }
        if (ass)
            std::cout << name << ": " << before.size() << " cues, " << after.size()
                      << " with dialogue only, " << Overlaps(before) << " overlaps before, "
                      << Overlaps(after) << " after; "
                      << (kept.notes.empty() ? "" : kept.notes.back()) << "\n";

        // Each language choice leaves only its own lines.
        const struct {
            LineChoice choice;
            LineLanguage other1, other2;
        } choices[] = {
            {LineChoice::Chinese, LineLanguage::English, LineLanguage::Japanese},
            {LineChoice::English, LineLanguage::Chinese, LineLanguage::Japanese},
            {LineChoice::Japanese, LineLanguage::Chinese, LineLanguage::English},
        };
        for (const auto& c : choices) {
            const ConvertedSubtitle one =
                ConvertSubtitle(decoded.utf8, {SubtitleTarget::Srt, c.choice, 0, {}, true});
            if (!one.changed)
                continue;  // nothing of that language: written as it came, with a note
            for (const Cue& cue : SrtCues(one.text))
                for (std::string_view line : Lines(cue.text)) {
                    // "私ー", "鈴芽ー" in the Japanese-Chinese files: Japanese whose only kana
                    // is the long-vowel mark.
                    const bool japaneseFile = name.find(".JP") != std::string::npos;
                    const LineLanguage language = japaneseFile && LongVowelMarkAfterHan(Plain(line))
                                                      ? LineLanguage::Japanese
                                                      : SpokenLineLanguage(Plain(line));
                    EXPECT_TRUE(language != c.other1 && language != c.other2)
                        << name << " keeping " << LineChoiceName(c.choice) << ": " << line;
                }
        }
    }
}

}  // namespace
}  // namespace varneth::pack
