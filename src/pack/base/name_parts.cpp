#include "pack/base/name_parts.h"

#include <algorithm>

#include "text/ascii.h"

namespace varneth::pack {
namespace {

// Where the extension's dot stands in `path`, or npos.
std::size_t ExtensionDot(std::string_view path) {
    const std::string_view last = LastPart(path);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string_view::npos;
    }
    return std::size_t(last.data() - path.data()) + dot;
}

}  // namespace

std::string_view LastPart(std::string_view path) {
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.remove_suffix(1);
    }
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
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
    const std::string extension = text::AsciiLower(ExtensionOf(path));
    return !extension.empty() &&
           std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool HasExtensionAmong(std::string_view path, std::initializer_list<std::string_view> extensions) {
    return HasExtensionAmong(path, std::span(extensions.begin(), extensions.size()));
}

}  // namespace varneth::pack
