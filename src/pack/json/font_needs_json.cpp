/*
 * Turns an AssFontNeeds into one JSON document under "fonts" and reads it back. Writing builds the
 * whole tree with nlohmann initializer lists and dumps it once. Reading walks the same tree
 * through small helpers, each of which returns false at the first missing key or wrong type.
 * Character sets travel as UTF-8 strings and are accepted only when their code points strictly
 * increase. Every read fills local values, so the caller's report changes only when the whole
 * document is accepted.
 */
#include "pack/json/font_needs_json.h"

#include <algorithm>

#include "pack/encoding/utf8_validity.h"
#include "pack/json/json_values.h"
#include "text/utf8_sequence.h"

namespace varneth::pack {
namespace {

using json::Json;

// The four faces a "face" word may name; a word that matches none of their FontFaceName values is
// refused.
constexpr FontFace kFaces[] = {FontFace::Regular, FontFace::Bold, FontFace::Italic,
                               FontFace::BoldItalic};

// Appends each code point's UTF-8 form in vector order; that order is what CharactersFrom later
// requires.
std::string CharactersText(const std::vector<char32_t>& characters) {
    std::string text;
    for (char32_t c : characters)
        AppendUtf8(text, c);
    return text;
}

// The characters back in code point order, each once; false for text that is not UTF-8 or
// not in that order.
bool CharactersFrom(const Json& object, const char* key, std::vector<char32_t>& out) {
    std::string text;
    // On a missing, non-string or non-UTF-8 value, `out` keeps what it held; it is cleared only
    // after the text is accepted.
    if (!json::GetString(object, key, text) || !IsValidUtf8(text))
        return false;
    out.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t consumed = 0;
        // `length` is the byte count of the sequence at i, or 0 when none starts there, so each
        // pass advances by one character.
        const std::size_t length = Utf8SequenceAt(bytes, text.size(), i, &c, &consumed);
        // Each code point must be above the one before it: "abc" gives a, b, c, while "ba" or "aa"
        // is refused. An empty string gives an empty list.
        if (length == 0 || (!out.empty() && c <= out.back()))
            return false;
        out.push_back(c);
        i += length;
    }
    return true;
}

bool FaceFrom(const Json& object, FontFace& out) {
    std::string word;
    if (!json::GetString(object, "face", word))
        return false;
    // Compares the word exactly with each face's name in turn.
    const auto* face = std::find_if(std::begin(kFaces), std::end(kFaces),
                                    [&](FontFace f) { return FontFaceName(f) == word; });
    if (face == std::end(kFaces))
        return false;
    out = *face;
    return true;
}

bool StringsFrom(const Json& object, const char* key, std::vector<std::string>& out) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return false;
    // Items are appended after whatever `out` already holds, and any item that is not a string
    // refuses the whole array.
    for (const Json& item : *it) {
        if (!item.is_string())
            return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

bool FamilyFrom(const Json& item, FontFamilyNeed& family) {
    // Every key is required, and the && chain stops at the first failure; contains is checked
    // before item["faces"] because nlohmann's const operator[] must not be used on a missing key.
    if (!item.is_object() || !json::GetString(item, "family", family.family) ||
        !json::GetString(item, "realFamily", family.realFamily) ||
        !json::GetBool(item, "vertical", family.vertical) ||
        !json::GetNumber(item, "events", family.events) ||
        !CharactersFrom(item, "characters", family.characters) || !item.contains("faces") ||
        !item["faces"].is_array())
        return false;
    // Each face needs both its word and its characters, and one bad face refuses the family.
    for (const Json& faceItem : item["faces"]) {
        FontFaceNeed face;
        if (!faceItem.is_object() || !FaceFrom(faceItem, face.face) ||
            !CharactersFrom(faceItem, "characters", face.characters))
            return false;
        family.faces.push_back(std::move(face));
    }
    return true;
}

bool EmbeddedFrom(const Json& item, EmbeddedFonts& embedded) {
    if (!item.is_object() || !json::GetString(item, "problem", embedded.problem) ||
        !item.contains("fonts") || !item["fonts"].is_array())
        return false;
    // Each embedded font needs fileName, size and problem, and size must be an integer JSON number
    // to pass GetNumber.
    for (const Json& fontItem : item["fonts"]) {
        EmbeddedFont font;
        if (!fontItem.is_object() || !json::GetString(fontItem, "fileName", font.fileName) ||
            !json::GetNumber(fontItem, "size", font.size) ||
            !json::GetString(fontItem, "problem", font.problem))
            return false;
        embedded.fonts.push_back(std::move(font));
    }
    return true;
}

}  // namespace

std::string FontNeedsToJson(const AssFontNeeds& needs) {
    Json families = Json::array();
    for (const FontFamilyNeed& family : needs.families) {
        Json faces = Json::array();
        for (const FontFaceNeed& face : family.faces)
            faces.push_back({{"face", FontFaceName(face.face)},
                             {"characters", CharactersText(face.characters)}});
        families.push_back({{"family", family.family},
                            {"realFamily", family.realFamily},
                            {"vertical", family.vertical},
                            {"events", family.events},
                            {"characters", CharactersText(family.characters)},
                            {"faces", std::move(faces)}});
    }
    Json renames = Json::array();
    for (const FontRename& rename : needs.renames)
        renames.push_back(
            {{"subsetFamily", rename.subsetFamily}, {"realFamily", rename.realFamily}});
    Json embedded = Json::array();
    for (const EmbeddedFont& font : needs.embedded.fonts)
        embedded.push_back(
            {{"fileName", font.fileName}, {"size", font.size}, {"problem", font.problem}});
    // The keys written here are exactly those FontNeedsFromJson requires: families, renames,
    // embedded (with its fonts and its own problem), notes and problem.
    const Json document = {
        {"fonts",
         {{"families", std::move(families)},
          {"renames", std::move(renames)},
          {"embedded", {{"fonts", std::move(embedded)}, {"problem", needs.embedded.problem}}},
          {"notes", needs.notes},
          {"problem", needs.problem}}}};
    return json::Dump(document) + "\n";
}

bool FontNeedsFromJson(std::string_view text, AssFontNeeds& out) {
    const Json document = Json::parse(text, nullptr, false);  // never an exception
    // With exceptions off, a parse error yields a discarded value, which is not an object, so it
    // fails here like any other wrong shape.
    if (!document.is_object() || !document.contains("fonts") || !document["fonts"].is_object())
        return false;
    const Json& fonts = document["fonts"];
    // The report is built locally and moved into `out` only at the end, so any refusal leaves
    // `out` untouched.
    AssFontNeeds needs;
    // Each key is checked with contains before the const operator[] on `fonts` reads it.
    if (!fonts.contains("families") || !fonts["families"].is_array() ||
        !fonts.contains("renames") || !fonts["renames"].is_array() || !fonts.contains("embedded") ||
        !EmbeddedFrom(fonts["embedded"], needs.embedded) ||
        !StringsFrom(fonts, "notes", needs.notes) ||
        !json::GetString(fonts, "problem", needs.problem))
        return false;
    for (const Json& item : fonts["families"]) {
        FontFamilyNeed family;
        // A single malformed family refuses the whole document rather than being skipped.
        if (!FamilyFrom(item, family))
            return false;
        needs.families.push_back(std::move(family));
    }
    for (const Json& item : fonts["renames"]) {
        FontRename rename;
        if (!item.is_object() || !json::GetString(item, "subsetFamily", rename.subsetFamily) ||
            !json::GetString(item, "realFamily", rename.realFamily))
            return false;
        needs.renames.push_back(std::move(rename));
    }
    out = std::move(needs);
    return true;
}

}  // namespace varneth::pack
