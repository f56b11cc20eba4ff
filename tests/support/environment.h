#pragma once
// Setting and removing the process's environment variables in tests of what a library reads from
// its environment (libcurl's proxy variables). One side per platform: setenv and unsetenv, or
// the C runtime's _putenv_s on Windows, whose environment is the one getenv reads there.
namespace varneth::testing {

void SetEnv(const char* name, const char* value);
void UnsetEnv(const char* name);

}  // namespace varneth::testing
