/*
 * Provides SRT fixtures in several languages, built by Srt with numbered cues and CRLF line ends,
 * along with helpers for tests of encoding detection and conversion. Encode converts UTF-8 text to
 * a named legacy encoding through iconv, and Repeat concatenates copies of a text to make larger
 * inputs.
 */
#pragma once
// Subtitle fixtures for the text tests: a few cues of simplified, traditional, Japanese, Korean,
// French and English dialogue, and glibc's iconv as the reference encoder.
#include <gtest/gtest.h>
#include <iconv.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace varneth::pack::fixtures {

// The reference encoder for fixtures: glibc's iconv, strict.
inline std::string Encode(std::string_view utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    // Allows four bytes of output for each input byte, plus 16. Whatever remains unused is trimmed
    // once iconv returns.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), static_cast<size_t>(-1)) << to;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

inline std::string Srt(std::initializer_list<std::string_view> lines) {
    std::string srt;
    int number = 1;
    for (std::string_view line : lines) {
        // Cue n runs from second n % 10 to 0.9 s later; for example, cue 3 is 00:00:03,000 -->
        // 00:00:03,900. Every cue ends with a blank line, and the line ends are CRLF.
        srt += std::to_string(number) + "\r\n00:00:0" + std::to_string(number % 10) +
               ",000 --> 00:00:0" + std::to_string(number % 10) + ",900\r\n";
        srt.append(line).append("\r\n\r\n");
        ++number;
    }
    return srt;
}

inline const std::string kSimplified = Srt({
    "我们今天去公园散步，然后回家吃饭。",
    "这个问题很难回答，你觉得呢？",
    "他说明天会下雨，记得带伞。",
    "对不起，我来晚了，路上堵车。",
    "你们准备好了吗？我们马上出发。",
    "这是我见过的最美丽的风景。",
});
inline const std::string kTraditional = Srt({
    "我們今天去公園散步，然後回家吃飯。",
    "這個問題很難回答，你覺得呢？",
    "他說明天會下雨，記得帶傘。",
    "對不起，我來晚了，路上塞車。",
    "你們準備好了嗎？我們馬上出發。",
    "這是我見過的最美麗的風景。",
});
inline const std::string kJapanese = Srt({
    "今日はとても良い天気ですね。",
    "私は東京に住んでいます。",
    "ありがとうございました。またお会いしましょう。",
    "すみません、駅はどこですか？",
    "この映画はとても面白かったです。",
});
inline const std::string kKorean = Srt({
    "오늘은 날씨가 정말 좋네요.",
    "저는 서울에 살고 있습니다.",
    "감사합니다. 다음에 또 만나요.",
    "실례합니다, 역이 어디에 있나요?",
    "이 영화는 정말 재미있었어요.",
});
inline const std::string kFrench = Srt({
    "Il était une fois, dans un château très éloigné.",
    "Où est passé le café ? Je l'ai laissé là.",
    "Ça va très bien, merci. À demain !",
});
inline const std::string kEnglish = Srt({"Where are you going?", "Home, it is late."});

inline const std::string kReplacement = "\xEF\xBF\xBD";

// Returns an empty string when times is zero or negative.
inline std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

}  // namespace varneth::pack::fixtures
