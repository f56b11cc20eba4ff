/*
 * Converts whole buffers through one iconv descriptor, opened in the constructor and closed in the
 * destructor. Both conversions follow the same path. They reset the descriptor's shift state, then
 * call iconv in a loop that doubles the output string on E2BIG. Finally they flush any pending
 * shift sequence and trim the string to the bytes written. Decoding replaces each failing sequence
 * and goes on, while encoding gives up at the first one.
 */
#include "pack/iconv_converter.h"

#include <algorithm>
#include <cerrno>

namespace varneth::pack {
namespace {

// The bytes written in place of each sequence that fails to decode; their size is both the room
// checked for and the advance of `written`.
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

}  // namespace

IconvConverter::IconvConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

IconvConverter::~IconvConverter() {
    // iconv_open signals failure with (iconv_t)-1, which must not be passed to iconv_close.
    if (valid())
        iconv_close(cd_);
}

void IconvConverter::Reset() {
    // Null input and output pointers return the descriptor to its initial shift state, so one
    // conversion's state cannot leak into the next.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}

std::string IconvConverter::DecodeToUtf8(std::string_view bytes, std::size_t unitSize,
                                         double growth, bool& exact) {
    std::string out;
    if (!valid()) {
        // `exact` is only ever set false in this method, so a caller that wants to know about
        // replacements sets it true beforehand.
        exact = false;
        return out;
    }
    // Example: 100 input bytes with growth 1.5 give 166 bytes; the 16 spare bytes let even an
    // empty input start with room.
    out.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * growth) + 16);
    // iconv takes a non-const char** for its input; it advances `in` and `inLeft` but does not
    // write through them.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    Reset();
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        // iconv advances outPtr even when it stops with an error, so `written` counts everything
        // converted so far and a resize loses nothing.
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            break;
        // Input already converted stays consumed, so after doubling, the loop resumes exactly
        // where iconv stopped.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (undefined here) or EINVAL (cut off at the end): one U+FFFD, then go on.
        exact = false;
        // The string is at least 16 bytes, so one doubling always leaves room for the replacement
        // bytes.
        if (out.size() - written < kReplacementUtf8.size())
            out.resize(out.size() * 2);
        out.replace(written, kReplacementUtf8.size(), kReplacementUtf8);
        written += kReplacementUtf8.size();
        // With unitSize 2 and one byte left, skip is 1, so a cut-off final byte is dropped without
        // running past the end.
        const std::size_t skip = std::min(unitSize, inLeft);
        in += skip;
        inLeft -= skip;
        // The bytes after the skip are read starting from the initial shift state.
        Reset();
    }
    Flush(out, written);
    out.resize(written);
    return out;
}

std::optional<std::string> IconvConverter::EncodeStrict(std::string_view utf8) {
    if (!valid())
        return std::nullopt;
    // Starts at one and a half times the input plus 16; for example, 10 bytes of UTF-8 give 31
    // bytes of room.
    std::string out(utf8.size() + utf8.size() / 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    std::size_t written = 0;
    Reset();
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            break;
        // EILSEQ (a character the target lacks) or EINVAL (input cut off mid-sequence) ends the
        // whole conversion with nothing.
        if (errno != E2BIG)
            return std::nullopt;
        out.resize(out.size() * 2);
    }
    // A failing flush also yields nullopt, so a stateful target is never returned mid-shift.
    if (!Flush(out, written))
        return std::nullopt;
    out.resize(written);
    return out;
}

bool IconvConverter::Flush(std::string& out, std::size_t& written) {
    // A stateful encoding may still owe a shift back to its initial state.
    for (;;) {
        char* outPtr = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t result = iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1))
            return true;
        if (errno != E2BIG)
            return false;
        // Doubling plus 16 always grows the string, whatever its size.
        out.resize(out.size() * 2 + 16);
    }
}

}  // namespace varneth::pack
