#pragma once
// Where libcurl comes from. On Linux the first transfer opens it, on its worker thread, rather
// than the system loading it before main: Debian's libcurl brings some 26 libraries of its own
// (TLS, Kerberos, LDAP, SSH, IDN, ...), and mapping them was the largest share of the time before
// the main window could be built. Opening it any earlier in the same process does not help: the
// openings and the window's construction wait for each other (Qt's plugins, the address-space
// lock). The curl_* functions this layer calls are defined by curl_library_dlopen.cpp, which
// forwards each to the library once it is open. On Windows libcurl is linked as usual
// (curl_library_linked.cpp).
namespace varneth::platform {

// Whether libcurl is there to use, opening it if need be. When it is not, every transfer fails as
// one that could not be started.
bool CurlLoaded();

}  // namespace varneth::platform
