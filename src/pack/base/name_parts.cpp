#include "pack/base/name_parts.h"

#include <string>

#include "text/ascii.h"

namespace varneth::pack {

std::string_view LastPart(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.remove_suffix(1);
    }
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool HasExtensionAmong(std::string_view path, std::initializer_list<std::string_view> extensions) {
    const std::string_view last = LastPart(path);
    const auto dot = last.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    const std::string ext = text::AsciiLower(last.substr(dot + 1));
    for (std::string_view known : extensions) {
        if (ext == known) {
            return true;
        }
    }
    return false;
}

}  // namespace varneth::pack
