// SafeRelativePath: an entry name from a hostile pack made into a path that can only land inside
// the target folder and that every common file system accepts.
#include <algorithm>
#include <string>
#include <vector>

#include "pack/extraction.h"
#include "pack/names_encoding.h"

namespace varneth::pack {
namespace {

constexpr std::size_t kMaxPartBytes = 255;

// Drops C0 and C1 control characters (C1 are U+0080..U+009F, "\xC2\x80".."\xC2\x9F" in UTF-8).
std::string WithoutControls(std::string_view part) {
    std::string out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const auto b = static_cast<unsigned char>(part[i]);
        if (b < 0x20 || b == 0x7F) {
            continue;
        }
        if (b == 0xC2 && i + 1 < part.size()) {
            const auto next = static_cast<unsigned char>(part[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                ++i;
                continue;
            }
        }
        out.push_back(part[i]);
    }
    return out;
}

bool IsReservedOnWindows(std::string_view part) {
    std::string base(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& c : base) {
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$") {
        return true;
    }
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '0' && base[3] <= '9';
}

// Cuts a part to 255 bytes on a character boundary, keeping a short extension.
std::string Shortened(const std::string& part) {
    if (part.size() <= kMaxPartBytes) {
        return part;
    }
    const auto dot = part.rfind('.');
    const bool keepExtension = dot != std::string::npos && dot > 0 && part.size() - dot <= 16;
    const std::string extension = keepExtension ? part.substr(dot) : std::string();
    std::size_t cut = kMaxPartBytes - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(part[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return part.substr(0, cut) + extension;
}

std::string SafePart(std::string_view raw) {
    std::string part = WithoutControls(raw);
    // Windows drops trailing dots and spaces; "a." and "a" would be one file there.
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
        part.pop_back();
    }
    if (part.empty()) {
        return part;
    }
    if (IsReservedOnWindows(part)) {
        const std::size_t dot = std::min(part.find('.'), part.size());
        part = part.substr(0, dot) + "_" + part.substr(dot);
    }
    return Shortened(part);
}

// "C:" or "C:name": on Windows both name a place on a drive, never inside the folder.
std::string_view WithoutDrive(std::string_view part) {
    const bool drive = part.size() >= 2 && part[1] == ':' &&
                       ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
    return drive ? part.substr(2) : part;
}

}  // namespace

std::filesystem::path SafeRelativePath(std::string_view entryPath, bool keepFolders) {
    // Decoded names are UTF-8 already; anything else is made so before it is cut.
    const std::string utf8 = DecodeName(entryPath, NamesEncoding::Utf8);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        const auto end = utf8.find_first_of("/\\", start);
        std::string_view raw = std::string_view(utf8).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        if (start == 0) {
            raw = WithoutDrive(raw);
        }
        // ".." and "." are dropped rather than resolved: climbing is never what a pack may ask.
        if (raw != "." && raw != "..") {
            if (std::string part = SafePart(raw); !part.empty()) {
                parts.push_back(std::move(part));
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return "unnamed";
    }
    if (!keepFolders) {
        return parts.back();
    }
    std::filesystem::path out;
    for (const std::string& part : parts) {
        out /= part;
    }
    return out;
}

}  // namespace varneth::pack
