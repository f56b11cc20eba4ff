// Simplified and traditional give the same text on every platform: through OpenCC on Linux and
// through our DictionaryConverter on Windows, the corpus converts to what OpenCC recorded. On
// Linux our converter is also held line by line against OpenCC itself, over the corpus, the
// subtitle fixtures and every key of the dictionaries it applies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "pack/encoding/dictionary_converter.h"
#include "pack/encoding/phrase_dictionary.h"
#include "pack/encoding/script_conversion.h"
#include "script_corpus.h"
#include "subtitle_fixtures.h"

namespace varneth::pack {
namespace {

using namespace fixtures;

// Splits on '\n' into views into `text`, which must outlive them. A trailing newline adds no empty
// last line, but an empty line between two breaks is kept: "a\n\nb" gives three lines, "a\n" one,
// "" none.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        // Steps past the break; when no break was found, this moves past the end and ends the
        // loop.
        start = end + 1;
    }
    return lines;
}

// Compares two texts line by line, so that a failure names the lines that differ.
void ExpectSameLines(std::string_view actual, std::string_view expected, const char* what) {
    const std::vector<std::string_view> a = Lines(actual);
    const std::vector<std::string_view> e = Lines(expected);
    // Lines are compared by index, so the counts must match first; ASSERT here returns only from
    // this helper, and the calling test goes on.
    ASSERT_EQ(a.size(), e.size()) << what;
    int shown = 0;
    // At most 20 differing lines are reported, which keeps output readable when a large text such
    // as the dictionary keys differs throughout.
    for (std::size_t i = 0; i < a.size() && shown < 20; ++i) {
        if (a[i] != e[i]) {
            ADD_FAILURE() << what << ", line " << i + 1 << ": " << a[i] << " / expected " << e[i];
            ++shown;
        }
    }
}

TEST(ScriptConversion, CorpusConvertsAsOpenccRecordedIt) {
    const ScriptConversion traditional = ConvertScript(kScriptCorpus, ScriptChange::ToTraditional);
    ASSERT_TRUE(traditional.error.ok()) << traditional.error.detail;
    ExpectSameLines(traditional.utf8, kScriptCorpusToTraditional, "to traditional");
    const ScriptConversion simplified = ConvertScript(kScriptCorpus, ScriptChange::ToSimplified);
    ASSERT_TRUE(simplified.error.ok()) << simplified.error.detail;
    ExpectSameLines(simplified.utf8, kScriptCorpusToSimplified, "to simplified");
}

// Each line is a key, a tab, then values separated by spaces; the blank line is skipped, so four
// entries remain. For "干净利落了", the keys 干, 干净 and 干净利落 all match, and the longest wins at 12 bytes
// (3 per character).
TEST(PhraseDictionary, ReadsOpenccDictTextForm) {
    std::string error;
    const auto dictionary = PhraseDictionary::Parse(
        "干\t幹 乾 干\r\n干净\t乾淨\n\n干净利落\t乾淨利落\n后\t後 后\n", error);
    ASSERT_TRUE(dictionary) << error;
    EXPECT_EQ(dictionary->size(), 4u);
    const struct {
        std::string_view text;
        std::size_t keyBytes;  // 0: no key starts the text
        std::string_view value;
        const char* why;
    } cases[] = {
        {"干净利落了", 12, "乾淨利落", "the longest key"},
        {"干净利", 6, "乾淨", "a longer key cut off by the end of the text"},
        {"干杯", 3, "幹", "the first value is the one converted to"},
        {"后来", 3, "後", "a line ending in CR LF read as an entry"},
        {"杯", 0, "", "no key starts with the character"},
        {"", 0, "", "empty"},
    };
    for (const auto& c : cases) {
        const auto match = dictionary->LongestPrefix(c.text);
        ASSERT_EQ(match.has_value(), c.keyBytes > 0) << c.why;
        if (match) {
            EXPECT_EQ(match->keyBytes, c.keyBytes) << c.why;
            EXPECT_EQ(match->value, c.value) << c.why;
        }
    }
    // Rows with no tab, with an empty key, or with a space where the tab belongs are each refused,
    // and the error names the line.
    for (const char* broken : {"干\n", "\t幹\n", "干 幹\n"}) {
        EXPECT_FALSE(PhraseDictionary::Parse(broken, error)) << broken;
        EXPECT_NE(error.find("line 1"), std::string::npos) << broken;
    }
}

// With no dictionaries at all, the error names the phrase file, the first one looked for when
// converting to traditional.
TEST(DictionaryConverter, MissingDictionariesAreAnError) {
    std::string error;
    EXPECT_EQ(DictionaryConverter::Load(std::filesystem::path("no such folder"),
                                        ScriptChange::ToTraditional, error),
              nullptr);
    EXPECT_NE(error.find("STPhrases.txt"), std::string::npos) << error;
}

TEST(DictionaryConverter, LoadsFromAFolderWithAChineseName) {
    // Phrases first, then characters; the first of a character's values.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / std::filesystem::path(u8"字幕 词典 ✓");
    // The name is non-ASCII and holds spaces, so loading must go through the path itself rather
    // than a narrow string.
    std::filesystem::create_directories(folder);
    const auto write = [&folder](const char* name, std::string_view text) {
        // Binary mode writes the text unchanged, with no newline translation. Tracing "头发发头": the
        // phrase 头发 becomes 頭髮, then 发 takes its first value 發, and 头 becomes 頭.
        std::ofstream(folder / name, std::ios::binary) << text;
    };
    write("STPhrases.txt", "头发\t頭髮\n");
    write("STCharacters.txt", "发\t發 髮\n头\t頭\n");
    std::string error;
    const auto converter = DictionaryConverter::Load(folder, ScriptChange::ToTraditional, error);
    ASSERT_NE(converter, nullptr) << error;
    std::string converted;
    converter->Convert("头发发头", converted);
    EXPECT_EQ(converted, "頭髮發頭");
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing after the assertions.
    std::filesystem::remove_all(folder, ignored);
}

#if defined(VARNETH_SCRIPT_DICTIONARY_DIR) && !defined(_WIN32)

// Every key of a dictionary on a line of its own, and each next to the one after it, so that
// phrases meet at every boundary the dictionary has.
std::string KeysOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> keys;
    while (std::getline(in, line))
        keys.push_back(line.substr(0, line.find('\t')));
    std::string text;
    // For keys A, B, C this builds "A\nAB\nB\nBC\nC\n", so the converter must choose between
    // phrases where two keys meet.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += keys[i] + "\n";
        if (i + 1 < keys.size())
            text += keys[i] + keys[i + 1] + "\n";
    }
    return text;
}

TEST(DictionaryConverter, AgreesWithOpenccLineByLine) {
    const std::filesystem::path folder = VARNETH_SCRIPT_DICTIONARY_DIR;
    const std::string fixtures =
        kSimplified + kTraditional + kJapanese + kKorean + kFrench + kEnglish;
    std::size_t compared = 0;
    for (const ScriptChange change : {ScriptChange::ToTraditional, ScriptChange::ToSimplified}) {
        std::string error;
        const auto ours = DictionaryConverter::Load(folder, change, error);
        ASSERT_NE(ours, nullptr) << error;
        const bool toTraditional = change == ScriptChange::ToTraditional;
        const std::string keys =
            KeysOf(folder / (toTraditional ? "STPhrases.txt" : "TSPhrases.txt")) +
            KeysOf(folder / (toTraditional ? "STCharacters.txt" : "TSCharacters.txt"));
        // For each direction, all three texts go through both converters, and the outputs are
        // compared line by line.
        for (const std::string_view text : {std::string_view(kScriptCorpus),
                                            std::string_view(fixtures), std::string_view(keys)}) {
            const ScriptConversion opencc = ConvertScript(text, change);
            ASSERT_TRUE(opencc.error.ok()) << opencc.error.detail;
            std::string converted;
            ours->Convert(text, converted);
            ExpectSameLines(converted, opencc.utf8,
                            toTraditional ? "ours against OpenCC, to traditional"
                                          : "ours against OpenCC, to simplified");
            // Counts the input's lines, so the total printed below is the number of lines held
            // against OpenCC.
            compared += Lines(text).size();
        }
    }
    std::cout << "lines compared with OpenCC: " << compared << "\n";
}

#endif

}  // namespace
}  // namespace varneth::pack
