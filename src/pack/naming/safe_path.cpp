// SafeRelativePath: an entry name from a hostile pack made into a path that can only land inside
// the target folder and that every common file system accepts, so that a folder extracted here
// can also be copied to Windows.
#include <algorithm>
#include <string>
#include <vector>

#include "pack/encoding/utf8_validity.h"
#include "pack/naming/printable_name.h"
#include "pack/naming/safe_path.h"
#include "pack/naming/windows_names.h"
#include "pack/system/utf8_path.h"
#include "text/ascii.h"
#include "text/utf8_cut.h"

namespace varneth::pack {
namespace {

constexpr std::size_t kMaxPartBytes = kMaxNameBytes;

// Drops control characters and bidirectional marks; replaces what Windows refuses.
std::string ShownCharacters(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (std::size_t i = 0; i < part.size();) {
        const auto byte = static_cast<unsigned char>(part[i]);
        // Printable ASCII is never hidden: the common case skips the full check.
        const bool plain = byte >= 0x20 && byte < 0x7F;
        if (const std::size_t hidden = plain ? 0 : HiddenCharacterLength(part, i); hidden > 0) {
            i += hidden;
            continue;
        }
        out.push_back(IsRefusedOnWindows(static_cast<unsigned char>(part[i])) ? '_' : part[i]);
        ++i;
    }
    return out;
}

void DropTrailingDotsAndSpaces(std::string& part) {
    // Windows drops them; "a." and "a" would be one file there.
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
        part.pop_back();
    }
}

// Cuts a part to 255 bytes on a character boundary, keeping a short extension.
std::string Shortened(const std::string& part) {
    if (part.size() <= kMaxPartBytes) {
        return part;
    }
    const auto dot = part.rfind('.');
    const bool keepExtension = dot != std::string::npos && dot > 0 && part.size() - dot <= 16;
    const std::string extension = keepExtension ? part.substr(dot) : std::string();
    return part.substr(0, text::Utf8CutPoint(part, kMaxPartBytes - extension.size())) + extension;
}

std::string SafePart(std::string_view raw) {
    std::string part = ShownCharacters(raw);
    DropTrailingDotsAndSpaces(part);
    part = Shortened(part);
    DropTrailingDotsAndSpaces(part);
    if (!part.empty() && IsReservedOnWindows(part)) {
        const std::size_t dot = std::min(part.find('.'), part.size());
        part = Shortened(part.substr(0, dot) + "_" + part.substr(dot));
    }
    return part;
}

// "C:" or "C:name": on Windows both name a place on a drive, never inside the folder.
std::string_view WithoutDrive(std::string_view part) {
    const bool drive = part.size() >= 2 && part[1] == ':' &&
                       ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
    return drive ? part.substr(2) : part;
}

// What may come before a drive letter: separators ("/C:", "\\C:"), and the device prefixes
// "\\.\" and "\\?\" ("//./C:/x", "//?/c:/x").
bool IsPrefixPart(std::string_view part) {
    return part.empty() || part == "." || part == ".." || part == "?";
}

// The entry's parts made safe, in order; empty when nothing safe is left.
std::vector<std::string> SafeParts(std::string_view entryPath) {
    // Decoded names are UTF-8 already; anything else is made so before it is cut.
    bool exact = true;
    const std::string utf8 =
        IsValidUtf8(entryPath) ? std::string(entryPath) : RepairUtf8(entryPath, exact);
    std::vector<std::string> parts;
    bool inPrefix = true;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        // A plain search: find_first_of looks each character up in the set with a call of its own.
        const auto separator =
            std::find_if(utf8.begin() + static_cast<std::ptrdiff_t>(start), utf8.end(),
                         [](char c) { return c == '/' || c == '\\'; });
        const auto end = separator == utf8.end()
                             ? std::string::npos
                             : static_cast<std::size_t>(separator - utf8.begin());
        std::string_view raw = std::string_view(utf8).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (inPrefix && !IsPrefixPart(raw)) {
            raw = WithoutDrive(raw);
            inPrefix = false;
        }
        // ".." and "." are dropped rather than resolved: climbing is never what a pack may ask.
        if (!inPrefix && raw != "." && raw != "..") {
            if (std::string part = SafePart(raw); !part.empty()) {
                parts.push_back(std::move(part));
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

// Joined as a string and made a path once, if at all: appending part by part re-reads the whole
// path each time. The parts hold no separator, so this is the path appending would give.
std::string Joined(const std::vector<std::string>& parts, char separator) {
    if (parts.empty()) {
        return "unnamed";
    }
    std::string joined = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        joined.push_back(separator);
        joined += parts[i];
    }
    return joined;
}

}  // namespace

std::filesystem::path SafeRelativePath(std::string_view entryPath, bool keepFolders) {
    std::vector<std::string> parts = SafeParts(entryPath);
    if (!keepFolders && !parts.empty()) {
        return PathFromUtf8(parts.back());
    }
    return PathFromUtf8(
        Joined(parts, static_cast<char>(std::filesystem::path::preferred_separator)));
}

std::string SafeRelativeUtf8(std::string_view entryPath) {
    return Joined(SafeParts(entryPath), '/');
}

}  // namespace varneth::pack
