/*
 * Converts UTF-8 text between simplified and traditional Chinese with dictionaries loaded once by
 * Load. Convert segments the input by longest matches in the segmentation dictionary and hands
 * each cut to ConvertCut, which passes it through every group of the chain in order, each group's
 * output feeding the next. The converter owns its dictionaries; segmentation_ and chain_ hold
 * pointers into them.
 */
#include "pack/encoding/dictionary_converter.h"

#include <algorithm>
#include <utility>

namespace varneth::pack {
namespace {

// OpenCC's s2t.json and t2s.json: the segmentation dictionary, then the conversion chain.
struct Configuration {
    const char* segmentation;
    std::vector<std::vector<const char*>> chain;
};

// Any change other than ToTraditional, Keep included, gets the traditional-to-simplified
// dictionaries.
Configuration ConfigurationFor(ScriptChange change) {
    if (change == ScriptChange::ToTraditional)
        return {"STPhrases", {{"STPhrases", "STCharacters"}}};
    return {"TSPhrases", {{"TSPhrases", "TSCharacters"}}};
}

std::optional<PhraseDictionary::Match> LongestPrefix(
    const std::vector<const PhraseDictionary*>& group, std::string_view utf8) {
    // The first dictionary in the group that matches at all wins, even when a later one would
    // match a longer prefix.
    for (const PhraseDictionary* dictionary : group) {
        if (auto match = dictionary->LongestPrefix(utf8))
            return match;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<DictionaryConverter> DictionaryConverter::Load(const std::filesystem::path& folder,
                                                               ScriptChange change,
                                                               std::string& error) {
    const Configuration configuration = ConfigurationFor(change);
    auto converter = std::unique_ptr<DictionaryConverter>(new DictionaryConverter);
    std::vector<std::pair<std::string, const PhraseDictionary*>> loaded;
    // Loads each name once: STPhrases is both the segmentation dictionary and the chain's first,
    // so both point at the same owned copy. On failure Load returns nullptr with
    // PhraseDictionary::Load's reason left in error, and the half-built converter is freed.
    const auto load = [&](const char* name) -> const PhraseDictionary* {
        for (const auto& [loadedName, dictionary] : loaded) {
            if (loadedName == name)
                return dictionary;  // the segmentation's dictionary is also the chain's
        }
        std::optional<PhraseDictionary> dictionary =
            PhraseDictionary::Load(folder / (std::string(name) + ".txt"), error);
        if (!dictionary)
            return nullptr;
        converter->dictionaries_.push_back(
            std::make_unique<PhraseDictionary>(std::move(*dictionary)));
        loaded.emplace_back(name, converter->dictionaries_.back().get());
        return loaded.back().second;
    };
    converter->segmentation_ = load(configuration.segmentation);
    if (converter->segmentation_ == nullptr)
        return nullptr;
    for (const auto& names : configuration.chain) {
        Group group;
        for (const char* name : names) {
            const PhraseDictionary* dictionary = load(name);
            if (dictionary == nullptr)
                return nullptr;
            group.push_back(dictionary);
        }
        converter->chain_.push_back(std::move(group));
    }
    return converter;
}

void DictionaryConverter::Convert(std::string_view utf8, std::string& out) const {
    // As OpenCC's maximum-match segmentation: a phrase is a cut of its own; the characters
    // between two phrases make one cut together.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto phrase = segmentation_->LongestPrefix(utf8.substr(i));
        // With no phrase here, the character joins the pending run; min keeps a truncated last
        // character from stepping past the end.
        if (!phrase) {
            i += std::min(utf8.size() - i, Utf8CharLength(static_cast<unsigned char>(utf8[i])));
            continue;
        }
        // The run before a phrase is flushed first so output keeps input order: with phrase "CD"
        // in "ABCDE", the cuts are "AB", "CD", "E".
        if (runStart < i)
            ConvertCut(utf8.substr(runStart, i - runStart), out);
        ConvertCut(utf8.substr(i, phrase->keyBytes), out);
        i += phrase->keyBytes;
        runStart = i;
    }
    if (runStart < utf8.size())
        ConvertCut(utf8.substr(runStart), out);
}

void DictionaryConverter::ConvertCut(std::string_view cut, std::string& out) const {
    std::string current(cut);
    std::string next;
    for (const Group& group : chain_) {
        next.clear();
        // Each group rewrites the whole string; text a group does not match is copied one
        // character at a time.
        for (std::size_t i = 0; i < current.size();) {
            const std::string_view rest = std::string_view(current).substr(i);
            if (const auto match = LongestPrefix(group, rest)) {
                next.append(match->value);
                i += match->keyBytes;
            } else {
                const std::size_t length =
                    std::min(rest.size(), Utf8CharLength(static_cast<unsigned char>(rest[0])));
                next.append(rest.substr(0, length));
                i += length;
            }
        }
        std::swap(current, next);
    }
    out.append(current);
}

}  // namespace varneth::pack
