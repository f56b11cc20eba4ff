/*
 * Loads an OpenCC text dictionary into one heap buffer and indexes it for longest-prefix lookup.
 * Load checks the size cap, reads the whole file, then passes the bytes to Parse. Parse keeps the
 * buffer and builds two maps of views into it: one from each key to its first value, and one from
 * a first character to the longest key starting with it. LongestPrefix uses the second map to
 * bound how far it looks, then probes the first from the longest candidate down.
 */
#include "pack/encoding/phrase_dictionary.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "pack/system/utf8_path.h"

namespace varneth::pack {
namespace {

// The file's name for a message, as UTF-8: string() would throw on Windows for a name the
// system's code page lacks.
std::string NameOf(const std::filesystem::path& file) {
    return Utf8FromPath(file.filename());
}

}  // namespace

// Only the lead byte is read: a continuation byte 0x80..0xBF counts as 1 and 0xF8..0xFF as 4, so
// 0xE7 gives 3.
std::size_t Utf8CharLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::optional<PhraseDictionary> PhraseDictionary::Load(const std::filesystem::path& file,
                                                       std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // The size is checked before the buffer is allocated, so an oversized file costs only the size
    // query.
    if (ec || size > kMaxFileBytes) {
        error = "cannot read the dictionary " + NameOf(file) +
                (ec ? ": " + ec.message() : ": too large");
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    std::ifstream in(file, std::ios::binary);  // a path: wide on Windows, whatever the folder
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        error = "cannot read the dictionary " + NameOf(file);
        return std::nullopt;
    }
    std::optional<PhraseDictionary> dictionary = Parse(std::move(text), error);
    if (!dictionary)
        error = NameOf(file) + ": " + error;
    return dictionary;
}

std::optional<PhraseDictionary> PhraseDictionary::Parse(std::string text, std::string& error) {
    PhraseDictionary dictionary;
    // The buffer is owned before any view is taken; behind the pointer its address stays fixed
    // when the dictionary is moved.
    dictionary.text_ = std::make_unique<const std::string>(std::move(text));
    const std::string_view all = *dictionary.text_;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A CRLF file parses the same as an LF one.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        const std::size_t tab = line.find('\t');
        // No tab, a tab first (empty key) or a tab last (empty value) fails the whole file with
        // its 1-based line number; blank lines were skipped above.
        if (tab == 0 || tab == std::string_view::npos || tab + 1 == line.size()) {
            error = "line " + std::to_string(lineNumber) + " is no entry";
            return std::nullopt;
        }
        const std::string_view key = line.substr(0, tab);
        std::string_view value = line.substr(tab + 1);
        // Only the first space-separated value is kept: "A\tB C" maps A to B.
        value = value.substr(0, value.find(' '));
        // For a duplicate key, emplace keeps the first line's entry.
        dictionary.entries_.emplace(key, value);
        const std::string_view first =
            key.substr(0, Utf8CharLength(static_cast<unsigned char>(key[0])));
        // Indexed by the key's first character: a 6-byte key "中国" raises the entry for "中" to at
        // least 6.
        std::size_t& longest = dictionary.longestFrom_[first];
        longest = std::max(longest, key.size());
    }
    return dictionary;
}

std::optional<PhraseDictionary::Match> PhraseDictionary::LongestPrefix(
    std::string_view utf8) const {
    if (utf8.empty())
        return std::nullopt;
    const std::size_t firstBytes =
        std::min(utf8.size(), Utf8CharLength(static_cast<unsigned char>(utf8[0])));
    const auto longest = longestFrom_.find(utf8.substr(0, firstBytes));
    if (longest == longestFrom_.end())
        return std::nullopt;
    // The character boundaries up to the longest key from here, tried from the far end (OpenCC's
    // keys are 16 characters at most; a key past 64 would go unmatched).
    std::size_t ends[64];
    std::size_t count = 0;
    // Prefix lengths at character boundaries, rising: for "中国人" with a longest key of 6 bytes,
    // ends is {3, 6}; 9 exceeds 6 and stops the loop.
    for (std::size_t end = firstBytes; count < std::size(ends);) {
        ends[count++] = end;
        if (end >= utf8.size())
            break;
        const std::size_t next = end + Utf8CharLength(static_cast<unsigned char>(utf8[end]));
        if (next > longest->second || next > utf8.size())
            break;
        end = next;
    }
    // Probing from the far end makes the first hit the longest match.
    while (count > 0) {
        const std::size_t end = ends[--count];
        if (const auto entry = entries_.find(utf8.substr(0, end)); entry != entries_.end())
            return Match{end, entry->second};
    }
    return std::nullopt;
}

}  // namespace varneth::pack
