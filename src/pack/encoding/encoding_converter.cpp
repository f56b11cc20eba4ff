#include "pack/encoding/encoding_converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace varneth::pack {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// ICU's own substitute is 0x1A for a single bad byte in some tables; every undefined sequence
// becomes U+FFFD here, and the converter hears of it.
void SubstituteAndNote(const void* context, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* status) {
    if (reason > UCNV_IRREGULAR)
        return;  // reset, close or clone: nothing to substitute
    *static_cast<bool*>(const_cast<void*>(context)) = true;
    *status = U_ZERO_ERROR;
    const UChar replacement = kReplacement;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

}  // namespace

EncodingConverter::EncodingConverter(const char* encoding) : fix_(TableFixFor(encoding)) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return;
    }
    ucnv_setToUCallBack(converter, SubstituteAndNote, &sawUndefined_, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return;
    }
    converter_ = converter;
}

EncodingConverter::~EncodingConverter() {
    ucnv_close(converter_);
}

std::string EncodingConverter::DecodeToUtf8(std::string_view bytes, bool& exact) {
    std::string out;
    if (!valid()) {
        exact = false;
        return out;
    }
    // No encoding here yields more UTF-16 units than it has bytes, but a substitute may.
    std::u16string utf16(bytes.size() + 16, u'\0');
    sawUndefined_ = false;
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetToUnicode(converter_);
        const std::int32_t length =
            ucnv_toUChars(converter_, utf16.data(), static_cast<std::int32_t>(utf16.size()),
                          bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            utf16.resize(static_cast<std::size_t>(length) + 1);
            sawUndefined_ = false;
            continue;
        }
        if (U_FAILURE(status)) {
            exact = false;
            return out;
        }
        utf16.resize(static_cast<std::size_t>(length));
        break;
    }
    if (sawUndefined_)
        exact = false;
    // Three UTF-8 bytes at most per UTF-16 unit (a pair makes four from two), and four where
    // GB18030's fix turns one unit into a character beyond the BMP.
    out.resize(utf16.size() * (fix_ == TableFix::Gb18030 ? 4 : 3));
    std::int32_t written = 0;
    const bool fixesAscii = fix_ == TableFix::ShiftJis || fix_ == TableFix::Cp437;
    for (std::size_t i = 0; i < utf16.size();) {
        char32_t c = 0;
        U16_NEXT_UNSAFE(utf16.data(), i, c);
        if (c < 0x80 && !fixesAscii) {
            out[static_cast<std::size_t>(written++)] = static_cast<char>(c);
            continue;
        }
        // A lone surrogate: ICU's UTF-16 converters never leave one, but UTF-8 cannot hold it.
        const char32_t fixed = U_IS_SURROGATE(c) ? kReplacement : FixDecoded(fix_, c);
        if (fixed == kReplacement && c != kReplacement)
            exact = false;
        U8_APPEND_UNSAFE(out.data(), written, fixed);
    }
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::optional<std::string> EncodingConverter::EncodeStrict(std::string_view utf8) {
    if (!valid())
        return std::nullopt;
    std::u16string utf16;
    utf16.reserve(utf8.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return std::nullopt;  // not well-formed after all
        const char32_t fixed = FixForEncoding(fix_, static_cast<char32_t>(c));
        if (fixed == kReplacement && static_cast<char32_t>(c) != kReplacement)
            return std::nullopt;
        UChar units[U16_MAX_LENGTH];
        std::int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, fixed);
        utf16.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(count));
    }
    std::string out(utf16.size() * 2 + 16, '\0');
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(converter_);
        const std::int32_t written =
            ucnv_fromUChars(converter_, out.data(), static_cast<std::int32_t>(out.size()),
                            utf16.data(), static_cast<std::int32_t>(utf16.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(written) + 1);
            continue;
        }
        // U_STRING_NOT_TERMINATED_WARNING when the output fills the buffer exactly: not a failure.
        if (U_FAILURE(status))
            return std::nullopt;
        out.resize(static_cast<std::size_t>(written));
        return out;
    }
}

}  // namespace varneth::pack
