#pragma once
// Whole-buffer conversion between byte encodings over glibc's iconv. A converter owns one
// descriptor and is used by one thread at a time; opening one costs little once glibc has loaded
// the module, so callers open one per conversion. Decoding never fails: a byte sequence the source
// encoding does not define becomes U+FFFD and decoding goes on after it.
#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace varneth::pack {

class IconvConverter {
  public:
    // `to` and `from` are iconv's names ("UTF-8", "GB18030", ...).
    IconvConverter(const char* to, const char* from);
    ~IconvConverter();
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    [[nodiscard]] bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts to UTF-8 (the converter's `to` must be "UTF-8"). Each undefined sequence becomes
    // one U+FFFD; `unitSize` bytes are skipped past it (2 for UTF-16, so the text stays aligned).
    // `exact` is set to false when that happened. `growth` is the expected output size per input
    // byte, so that the common case needs one allocation.
    std::string DecodeToUtf8(std::string_view bytes, std::size_t unitSize, double growth,
                             bool& exact);

    // Converts well-formed UTF-8 into the target encoding; nullopt when a character has no
    // place in it.
    std::optional<std::string> EncodeStrict(std::string_view utf8);

  private:
    void Reset();
    bool Flush(std::string& out, std::size_t& written);

    iconv_t cd_;
};

}  // namespace varneth::pack
