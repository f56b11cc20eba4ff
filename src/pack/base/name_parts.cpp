#include "pack/base/name_parts.h"

#include <algorithm>

#include "text/ascii.h"

namespace varneth::pack {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Where the extension's dot stands in `path`, or npos. One pass back from the end, as far as the
// dot: names are taken apart many times over when a season is paired.
std::size_t ExtensionDot(std::string_view path) {
    std::size_t end = path.size();
    while (end > 0 && IsSeparator(path[end - 1]))
        --end;
    for (std::size_t i = end; i > 0; --i) {
        const char c = path[i - 1];
        if (IsSeparator(c))
            return std::string_view::npos;
        if (c == '.')  // a leading dot names a hidden file; it starts no extension
            return i == 1 || IsSeparator(path[i - 2]) ? std::string_view::npos : i - 1;
    }
    return std::string_view::npos;
}

}  // namespace

std::string_view LastPart(std::string_view path) {
    while (!path.empty() && IsSeparator(path.back())) {
        path.remove_suffix(1);
    }
    // A plain loop: find_last_of looks each character up in the set with a call of its own, and
    // the episode reader takes every name of a season apart many times.
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]))
        --start;
    return path.substr(start);
}

std::string_view ExtensionOf(std::string_view path) {
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string_view extension = path.substr(dot + 1);
    while (!extension.empty() && (extension.back() == '/' || extension.back() == '\\')) {
        extension.remove_suffix(1);
    }
    return extension;
}

std::string_view WithoutExtension(std::string_view path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}

std::string WithExtension(std::string_view path, std::string_view extension) {
    const std::size_t dot = ExtensionDot(path);
    if (dot == std::string_view::npos || extension.empty()) {
        return std::string(path);
    }
    return std::string(path.substr(0, dot + 1)).append(extension);
}

bool HasExtensionAmong(std::string_view path, std::span<const std::string_view> extensions) {
    const std::string_view extension = ExtensionOf(path);
    return !extension.empty() &&
           std::any_of(extensions.begin(), extensions.end(), [extension](std::string_view listed) {
               return text::EqualsAsciiNoCase(extension, listed);
           });
}

bool HasExtensionAmong(std::string_view path, std::initializer_list<std::string_view> extensions) {
    return HasExtensionAmong(path, std::span(extensions.begin(), extensions.size()));
}

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The run of digits at the start of `text`, without its leading zeros (one kept for zero).
std::string_view NumberAt(std::string_view text, std::size_t& length) {
    length = 0;
    while (length < text.size() && IsDigit(text[length])) {
        ++length;
    }
    std::size_t zeros = 0;
    while (zeros + 1 < length && text[zeros] == '0') {
        ++zeros;
    }
    return text.substr(zeros, length - zeros);
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t lengthA = 0;
            std::size_t lengthB = 0;
            const std::string_view numberA = NumberAt(a.substr(i), lengthA);
            const std::string_view numberB = NumberAt(b.substr(j), lengthB);
            // Without leading zeros, a longer run is a larger number.
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            i += lengthA;
            j += lengthB;
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) {
        return j < b.size();
    }
    return a < b;
}

}  // namespace varneth::pack
