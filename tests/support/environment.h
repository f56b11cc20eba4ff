#pragma once
// Setting and removing the process's environment variables in tests of what a library reads from
// its environment (libcurl's proxy variables). One side per platform: setenv and unsetenv, or
// the C runtime's _putenv_s on Windows, whose environment is the one getenv reads there.
// Also whether the Windows tests run under wine, which lacks a few of the system's checks and caps:
// the tests that need them say so and skip.
namespace varneth::testing {

void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);
bool RunningUnderWine();

}  // namespace varneth::testing
