// Code page 936 on Linux: glibc's iconv, whose CP936 table is the reference the Windows side is
// held to.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "text/cp936_codec.h"
#include "text/utf8_sequence.h"

namespace varneth {
namespace {

// One iconv descriptor per direction and thread, opened on first use and closed at thread exit.
class IconvHandle {
  public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    [[nodiscard]] bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Back to the initial shift state, so that a call never sees what a failed one left behind.
    iconv_t reset() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return cd_;
    }

  private:
    iconv_t cd_;
};

IconvHandle& Utf8ToCp936Handle() {
    thread_local IconvHandle handle("CP936", "UTF-8");
    return handle;
}

IconvHandle& Cp936ToUtf8Handle() {
    thread_local IconvHandle handle("UTF-8", "CP936");
    return handle;
}

// Input is handed to iconv a window at a time. On a byte it cannot take, glibc's iconv converts
// the window again to find where it stopped, so each fault costs the window's length: given the
// whole rest of the page each time, a page full of characters that code page 936 lacks (a Korean
// page) took time quadratic in its length (about 1.5 s for 20,000 Hangul). The window shrinks at
// a fault and grows while the text converts cleanly, which keeps plain pages at iconv's speed.
class Window {
  public:
    // One iconv call over the window's length of input; false where iconv stopped at a fault
    // (errno says which). A sequence cut off by the window's end, not the input's, is no fault:
    // the next window starts with it.
    bool Convert(iconv_t cd, char*& in, std::size_t& inLeft, char*& outPtr, std::size_t& outLeft) {
        const bool last = inLeft <= size_;
        std::size_t windowLeft = std::min(inLeft, size_);
        const std::size_t offered = windowLeft;
        const std::size_t result = iconv(cd, &in, &windowLeft, &outPtr, &outLeft);
        inLeft -= offered - windowLeft;
        if (result != static_cast<std::size_t>(-1) || (errno == EINVAL && !last)) {
            size_ = std::min(size_ * 2, kLargest);
            return true;
        }
        size_ = kSmallest;
        return false;
    }

  private:
    static constexpr std::size_t kSmallest = 64;
    static constexpr std::size_t kLargest = 64 * 1024;
    std::size_t size_ = kLargest;
};

void GrowOutput(std::string& out, char*& outPtr, std::size_t& outLeft) {
    const std::size_t used = static_cast<std::size_t>(outPtr - out.data());
    out.resize(out.size() * 2 + 16);
    outPtr = out.data() + used;
    outLeft = out.size() - used;
}

}  // namespace

// Converts in one pass over the whole text, a window at a time. iconv stops at every byte it cannot
// take; there a character code page 936 lacks becomes "?", and so does each maximal ill-formed
// subpart of invalid UTF-8 (it would become U+FFFD, which code page 936 lacks as well). How many
// bytes to skip is decided by our own table; glibc's decoder stops on every ill-formed sequence
// (checked against decoding through UTF-16 for all sequences of up to four bytes, and by the fuzz
// target).
std::string Cp936FromUtf8(std::string_view utf8) {
    std::string out;
    if (utf8.empty())
        return out;
    IconvHandle& handle = Utf8ToCp936Handle();
    if (!handle.valid())
        return out;
    iconv_t cd = handle.reset();
    // Every UTF-8 sequence becomes at most as many bytes in code page 936 ("?" included).
    out.resize(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    Window window;
    while (inLeft > 0) {
        if (window.Convert(cd, in, inLeft, outPtr, outLeft))
            continue;
        // Not expected (see above), but never write past the buffer.
        if (errno == E2BIG || outLeft == 0) {
            GrowOutput(out, outPtr, outLeft);
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        *outPtr++ = '?';
        --outLeft;
        char32_t codePoint;
        std::size_t skip = 0;
        if (const std::size_t length = Utf8SequenceAt(reinterpret_cast<const unsigned char*>(in),
                                                      inLeft, 0, &codePoint, &skip)) {
            skip = length;  // well-formed, but not in code page 936
        }
        skip = std::min(std::max<std::size_t>(skip, 1), inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

std::string Cp936ToUtf8(std::string_view text) {
    std::string out;
    if (text.empty())
        return out;
    IconvHandle& handle = Cp936ToUtf8Handle();
    if (!handle.valid())
        return out;
    iconv_t cd = handle.reset();
    // A byte becomes at most three UTF-8 bytes (the euro sign, or U+FFFD for a stray byte).
    out.resize(text.size() * 3);
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    Window window;
    while (inLeft > 0) {
        if (window.Convert(cd, in, inLeft, outPtr, outLeft))
            continue;
        if (errno == E2BIG || outLeft < 3) {
            GrowOutput(out, outPtr, outLeft);
            continue;
        }
        // EILSEQ or EINVAL (a lead byte at the end): that one byte becomes U+FFFD, and the
        // byte after it is read afresh, so an ASCII byte behind a broken lead byte survives.
        std::memcpy(outPtr, "\xEF\xBF\xBD", 3);
        outPtr += 3;
        outLeft -= 3;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

}  // namespace varneth
