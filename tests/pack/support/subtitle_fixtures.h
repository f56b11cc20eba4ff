/*
 * Fixture subtitles in several languages, built as SRT text with CRLF endings by Srt, and a strict
 * ICU conversion that tests use to produce or check other encodings of them. Encode sends a UTF-8
 * fixture through ConvertStrict and fails the running test when any character cannot be
 * represented.
 */
#pragma once
// Subtitle fixtures for the text tests: a few cues of simplified, traditional, Japanese, Korean,
// French and English dialogue, and ICU's converters, used bare, as the reference encoder.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace varneth::pack::fixtures {

// Converts between two of ICU's encodings, strictly: nullopt when a character is cut, undefined
// or has no place in `to`.
inline std::optional<std::string> ConvertStrict(std::string_view bytes, const char* to,
                                                const char* from) {
    // One status runs through every ICU call below, so a failure while opening either converter or
    // setting a callback skips the conversion and ends in nullopt.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* target = ucnv_open(to, &status);
    UConverter* source = ucnv_open(from, &status);
    // The stop callbacks turn an illegal, undefined or unmappable character into an error instead
    // of a substitute, which is what makes the conversion strict.
    ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(target, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Room for four output bytes per input byte plus 16 spare; outPtr records where the output
    // actually ended, and the string is trimmed to it below.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* outPtr = out.data();
    const char* in = bytes.data();
    if (U_SUCCESS(status)) {
        // Reset and flush are both true, so the whole input converts in one call and an incomplete
        // sequence at its end counts as an error.
        ucnv_convertEx(target, source, &outPtr, out.data() + out.size(), &in,
                       bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                       &status);
    }
    ucnv_close(source);
    ucnv_close(target);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

// The reference encoder for fixtures, strict.
inline std::string Encode(std::string_view utf8, const char* to) {
    const std::optional<std::string> encoded = ConvertStrict(utf8, to, "UTF-8");
    // On failure the current test is marked failed with the encoding's name, and an empty string
    // is returned so the test can go on.
    EXPECT_TRUE(encoded) << to;
    return encoded.value_or(std::string());
}

// Numbers lines from 1 and times cue N from second N mod 10 to N.9 s: the second line becomes 2,
// then 00:00:02,000 --> 00:00:02,900, then its text and a blank line; a tenth line would start at
// 00:00:00.
inline std::string Srt(std::initializer_list<std::string_view> lines) {
    std::string srt;
    int number = 1;
    for (std::string_view line : lines) {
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

// A count of zero or less gives an empty string.
inline std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

}  // namespace varneth::pack::fixtures
