// Windows side of the test environment's variables: an empty value removes a variable.
#include <cstdlib>

#include "support/environment.h"

namespace varneth::testing {

void SetEnv(const char* name, const char* value) {
    _putenv_s(name, value);
}

void UnsetEnv(const char* name) {
    _putenv_s(name, "");
}

}  // namespace varneth::testing
