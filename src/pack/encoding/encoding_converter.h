#pragma once
// Whole-buffer conversion between UTF-8 and one byte encoding, over ICU's converters on every
// platform, so that a subtitle decodes to the same text on Linux and on Windows: mingw has no
// iconv, and Windows' own code pages lack GB18030 under wine and differ from glibc's tables in
// ways no one place could correct. A converter owns one ICU converter and is used by one thread at
// a time; opening one costs little once ICU has loaded the table, so callers open one per
// conversion. Decoding never fails: a byte sequence the encoding does not define becomes U+FFFD
// and decoding goes on after it. Where ICU 72's tables differ from what we want to read and
// write, encoding_table_fixes.h says how and why.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pack/encoding/encoding_table_fixes.h"

struct UConverter;

namespace varneth::pack {

class EncodingConverter {
  public:
    // `encoding` is ICU's name ("GB18030", "windows-950", ...); the other side is UTF-8.
    explicit EncodingConverter(const char* encoding);
    ~EncodingConverter();
    EncodingConverter(const EncodingConverter&) = delete;
    EncodingConverter& operator=(const EncodingConverter&) = delete;

    [[nodiscard]] bool valid() const { return converter_ != nullptr; }

    // Converts to UTF-8. Each undefined sequence becomes one U+FFFD (ICU decides how many bytes
    // it spans, and keeps UTF-16 aligned); `exact` is set to false when that happened.
    std::string DecodeToUtf8(std::string_view bytes, bool& exact);

    // Converts well-formed UTF-8 into the encoding; nullopt when a character has no place in it.
    std::optional<std::string> EncodeStrict(std::string_view utf8);

  private:
    UConverter* converter_ = nullptr;
    TableFix fix_ = TableFix::None;
    bool sawUndefined_ = false;  // set by ICU's callback while decoding
};

}  // namespace varneth::pack
