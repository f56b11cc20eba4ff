// Linux: libarchive converts names to the thread's locale; in C.UTF-8 Unicode names arrive as
// UTF-8 and legacy names, which need no conversion into it, as their raw bytes.
#include <locale.h>

#include "pack/system/utf8_locale.h"

namespace varneth::pack {
namespace {

locale_t Utf8Locale() {
    static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    return utf8;
}

}  // namespace

Utf8LocaleScope::Utf8LocaleScope() {
    if (Utf8Locale() != nullptr) {
        previous_ = uselocale(Utf8Locale());
    }
}

Utf8LocaleScope::~Utf8LocaleScope() {
    if (previous_ != nullptr) {
        uselocale(static_cast<locale_t>(previous_));
    }
}

}  // namespace varneth::pack
