// POSIX side of the test environment's variables.
#include <cstdlib>

#include "support/environment.h"

namespace varneth::testing {

void SetEnv(const char* name, const char* value) {
    ::setenv(name, value, 1);
}

void UnsetEnv(const char* name) {
    ::unsetenv(name);
}

bool RunningUnderWine() {
    return false;
}

}  // namespace varneth::testing
