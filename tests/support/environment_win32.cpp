// Windows side of the test environment's variables: an empty value removes a variable.
#include <windows.h>

#include <cstdlib>

#include "support/environment.h"

namespace varneth::testing {

void SetEnv(const char* name, const char* value) {
    _putenv_s(name, value);
}

void UnsetEnv(const char* name) {
    _putenv_s(name, "");
}

// Wine's ntdll exports its version; Windows' own does not.
bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace varneth::testing
