/*
 * Converts UTF-8 into a named encoding with one iconv call into a buffer sized ahead.
 */
#include <iconv.h>

#include <memory>

#include "encoded_text.h"

namespace varneth::demo {

namespace {

struct IconvClose {
    void operator()(void* descriptor) const { iconv_close(static_cast<iconv_t>(descriptor)); }
};

}  // namespace

std::optional<std::string> EncodeUtf8As(const std::string& utf8, const char* encoding) {
    const iconv_t opened = iconv_open(encoding, "UTF-8");
    if (opened == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    const std::unique_ptr<void, IconvClose> owner(opened);
    // Four bytes out per input byte covers GB18030, Big5 and UTF-16LE growth.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // Any invalid or unconvertible character fails the call, so no partial text comes back.
    if (iconv(opened, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    // outLeft is the unused tail; trimming it keeps only the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace varneth::demo
