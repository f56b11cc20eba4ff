#include "pack/encoding/script_conversion.h"

#include "text/utf8_sequence.h"

#include <cstdint>
#include <vector>

#include "pack/encoding/script_converter.h"
#include "pack/encoding/text_pieces.h"

namespace varneth::pack {
namespace {

// Converts one piece, a run between zero bytes at a time: OpenCC hands back a C string, which a
// zero byte would end.
PackError ConvertPiece(std::string_view piece, ScriptChange change, std::string& out) {
    for (std::size_t start = 0; start <= piece.size();) {
        std::size_t end = piece.find('\0', start);
        if (end == std::string_view::npos)
            end = piece.size();
        if (end > start) {
            if (PackError error = ConvertScriptRun(piece.substr(start, end - start), change, out);
                !error.ok())
                return error;
        }
        if (end < piece.size())
            out.push_back('\0');
        start = end + 1;
    }
    return {};
}

// The ideographs counted: CJK Unified Ideographs and Extension A, where both scripts live.
constexpr char32_t kFirstHan = 0x3400;
constexpr char32_t kLastHan = 0x9FFF;

}  // namespace

ScriptConversion ConvertScript(std::string_view utf8, ScriptChange change,
                               const std::atomic<bool>* cancel) {
    if (change == ScriptChange::Keep)
        return {std::string(utf8), {}};
    ScriptConversion result;
    result.utf8.reserve(utf8.size() + utf8.size() / 8);
    for (std::size_t start = 0; start < utf8.size();) {
        if (IsCancelled(cancel)) {
            result.utf8.clear();
            result.error = CancelledError();
            return result;
        }
        const std::size_t end = PieceEnd(utf8, start, TextEncoding::Utf8);
        result.error = ConvertPiece(utf8.substr(start, end - start), change, result.utf8);
        if (!result.error.ok()) {
            result.utf8.clear();
            return result;
        }
        start = end;
    }
    return result;
}

ScriptCounts CountScript(std::string_view utf8) {
    ScriptCounts counts;
    std::vector<std::uint32_t> seen;  // per ideograph; allocated at the first one
    std::vector<char32_t> order;      // each distinct ideograph, as first seen
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    // Lead bytes 0xE3 to 0xE9 start U+3000 to U+9FFF.
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        if (s[i] < 0xE3 || s[i] > 0xE9 || (s[i + 1] & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80)
            continue;
        const char32_t c = ((s[i] & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
        if (c >= kFirstHan) {
            if (seen.empty())
                seen.assign(kLastHan - kFirstHan + 1, 0);
            if (seen[c - kFirstHan]++ == 0)
                order.push_back(c);
            ++counts.han;
        }
        i += 2;
    }
    if (counts.han == 0)
        return counts;

    // Each distinct ideograph once, one per line: OpenCC's phrases never span a line, so each
    // converts on its own. A character the other direction changes belongs to this script.
    std::string distinct;
    distinct.reserve(order.size() * 4);
    for (const char32_t c : order) {
        AppendUtf8(distinct, c);
        distinct.push_back('\n');
    }
    const ScriptConversion toTraditional = ConvertScript(distinct, ScriptChange::ToTraditional);
    const ScriptConversion toSimplified = ConvertScript(distinct, ScriptChange::ToSimplified);
    if (!toTraditional.error.ok() || !toSimplified.error.ok())
        return counts;
    const auto countChanged = [&](std::string_view converted, std::size_t& total) {
        std::size_t line = 0;
        std::size_t start = 0;
        while (line < order.size() && start <= converted.size()) {
            std::size_t end = converted.find('\n', start);
            if (end == std::string_view::npos)
                end = converted.size();
            std::string same;
            AppendUtf8(same, order[line]);  // short: stays in the string's own buffer
            if (converted.substr(start, end - start) != same)
                total += seen[order[line] - kFirstHan];
            ++line;
            start = end + 1;
        }
    };
    countChanged(toTraditional.utf8, counts.simplified);
    countChanged(toSimplified.utf8, counts.traditional);
    return counts;
}

Script ScriptFromCounts(const ScriptCounts& counts) {
    if (counts.simplified == 0 && counts.traditional == 0)
        return Script::None;
    // One script four times the other: OpenCC's single-character tables take some characters
    // both scripts share (干, 后, 著) for one of them, so a text is never entirely one side.
    if (counts.simplified >= 4 * counts.traditional)
        return Script::Simplified;
    if (counts.traditional >= 4 * counts.simplified)
        return Script::Traditional;
    return Script::Mixed;
}

}  // namespace varneth::pack
