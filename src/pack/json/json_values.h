#pragma once
// The small pieces the pack's JSON exchanges share (plan_json.h): errors, entry ids, paths and
// enumerations as JSON values, read back without exceptions. Enumerations travel as their
// numbers: the tool and the window that exchange them come from one build, and a number out of
// range is refused rather than guessed.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "pack/base/entry_id.h"
#include "pack/base/pack_error.h"
#include "pack/system/utf8_path.h"

namespace varneth::pack::json {

using Json = nlohmann::json;

// Dumped without throwing: a path that is not UTF-8 has its stray bytes replaced, so that it
// names no file rather than ending the program.
inline std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One string as a JSON literal, quotes included, for output written piece by piece.
inline std::string Quoted(std::string_view utf8) {
    return Dump(Json(std::string(utf8)));
}

inline Json PathValue(const std::filesystem::path& path) {
    return Utf8FromPath(path);
}

inline Json ErrorValue(const PackError& error) {
    return {{"kind", int(error.kind)}, {"detail", error.detail}};
}

inline bool GetString(const Json& object, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

inline bool GetPath(const Json& object, const char* key, std::filesystem::path& out) {
    std::string text;
    if (!GetString(object, key, text))
        return false;
    out = std::filesystem::path(std::u8string(text.begin(), text.end()));
    return true;
}

inline bool GetBool(const Json& object, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return false;
    out = it->get<bool>();
    return true;
}

template <typename Number>
bool GetNumber(const Json& object, const char* key, Number& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return false;
    if constexpr (std::is_unsigned_v<Number>) {
        if (!it->is_number_unsigned())
            return false;
    }
    out = it->get<Number>();
    return true;
}

// An enumeration's number, within 0..last.
template <typename Enum>
bool GetEnum(const Json& object, const char* key, Enum& out, Enum last) {
    int value = -1;
    if (!GetNumber(object, key, value) || value < 0 || value > int(last))
        return false;
    out = static_cast<Enum>(value);
    return true;
}

inline bool GetError(const Json& object, const char* key, PackError& out) {
    const auto it = object.find(key);
    return it != object.end() && it->is_object() &&
           GetEnum(*it, "kind", out.kind, PackErrorKind::TooCostly) &&
           GetString(*it, "detail", out.detail);
}

inline bool GetId(const Json& object, const char* key, EntryId& out) {
    std::string text;
    if (!GetString(object, key, text))
        return false;
    if (text.empty()) {  // a request that matched no entry has none
        out = {};
        return true;
    }
    const auto id = ParseEntryId(text);
    if (!id)
        return false;
    out = *id;
    return true;
}

}  // namespace varneth::pack::json
