#pragma once
// One of OpenCC's dictionaries in the text form Debian's `opencc_dict` writes at build time: a
// key, a tab, its values separated by spaces, one entry a line. Where OpenCC cannot be built
// (Windows), our converter applies these. The file stays in one buffer and the index points into
// it; a cap on its size bounds what a replaced file can cost.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace varneth::pack {

class PhraseDictionary {
  public:
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

    // nullopt, with the reason in `error`, when the file cannot be read or a line is no entry.
    static std::optional<PhraseDictionary> Load(const std::filesystem::path& file,
                                                std::string& error);
    static std::optional<PhraseDictionary> Parse(std::string text, std::string& error);

    struct Match {
        std::size_t keyBytes = 0;
        std::string_view value;  // the first of the key's values, which OpenCC converts to
    };
    // The longest key `utf8` starts with; `utf8` must be well-formed.
    [[nodiscard]] std::optional<Match> LongestPrefix(std::string_view utf8) const;

    [[nodiscard]] std::size_t size() const { return entries_.size(); }

  private:
    std::unique_ptr<const std::string> text_;  // on the heap: the views survive a move
    std::unordered_map<std::string_view, std::string_view> entries_;
    // The longest key, in bytes, that starts with a given character: most characters start none.
    std::unordered_map<std::string_view, std::size_t> longestFrom_;
};

// Bytes of the UTF-8 character `lead` starts (1 for a byte that starts none).
std::size_t Utf8CharLength(unsigned char lead);

}  // namespace varneth::pack
