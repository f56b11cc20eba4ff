// Windows: libarchive converts names to the code page of the C runtime's locale; in the "C" locale
// it converts none, so Unicode names arrive as UTF-8 and legacy names as their raw bytes, as on
// Linux. The runtime's UTF-8 locale is not there to use (msvcrt), and needs none: the locale is
// made "C" for this thread only, whatever the program set for itself.
#include <locale.h>

#include "pack/system/utf8_locale.h"

namespace varneth::pack {

Utf8LocaleScope::Utf8LocaleScope() {
    const char* current = setlocale(LC_CTYPE, nullptr);
    if (current == nullptr || std::string_view(current) == "C") {
        return;
    }
    previousMode_ = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    previousName_ = current;
    setlocale(LC_CTYPE, "C");
}

Utf8LocaleScope::~Utf8LocaleScope() {
    if (!previousName_.empty()) {
        setlocale(LC_CTYPE, previousName_.c_str());
        _configthreadlocale(previousMode_);
    }
}

}  // namespace varneth::pack
