/*
 * Converts UTF-8 into a named encoding with ICU, through a converter for each side and one
 * ucnv_convertEx call between them.
 */
#include <unicode/ucnv.h>

#include "encoded_text.h"

namespace varneth::demo {

std::optional<std::string> EncodeUtf8As(const std::string& utf8, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* to = ucnv_open(encoding, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // A character the encoding lacks is an error, as iconv has it, not a substitute.
    ucnv_setFromUCallBack(to, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // ICU calls return at once when status already holds a failure, so a refused callback skips
    // this open and the conversion.
    UConverter* from = ucnv_open("UTF-8", &status);
    std::string out(utf8.size() * 4 + 16, '\0');
    char* target = out.data();
    const char* source = utf8.data();
    if (U_SUCCESS(status)) {
        // Both flush flags are true: the whole input is one chunk, so any pending state is
        // finished here.
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source,
                       utf8.data() + utf8.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                       &status);
    }
    ucnv_close(from);
    ucnv_close(to);
    if (U_FAILURE(status))
        return std::nullopt;
    // target has advanced just past the last byte written.
    out.resize(std::size_t(target - out.data()));
    return out;
}

}  // namespace varneth::demo
