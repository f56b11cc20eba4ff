#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <cstdio>

#include "child_helper_platform.h"

void UseBinaryStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void IgnoreCpuLimitWarning() {}

void StartInBackground(const char* self, const char* mode) {
    // Inherits the helper's standard handles, as a shell's background job would.
    _spawnl(_P_NOWAIT, self, self, mode, static_cast<const char*>(nullptr));
}
