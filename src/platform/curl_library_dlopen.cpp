// Linux: libcurl opened with dlopen on first use, and the curl_* functions that this layer calls
// defined here as forwarders to it. Only the functions the layer uses are forwarded; a new call
// into libcurl needs its line in kFunctions below, or the program fails to link.
#define CURL_DISABLE_TYPECHECK  // the forwarders are definitions, not calls to check
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

#include "platform/curl_library.h"

namespace {

#define VARNETH_CURL_FUNCTIONS(X) \
    X(curl_global_init)           \
    X(curl_easy_init)             \
    X(curl_easy_cleanup)          \
    X(curl_easy_setopt)           \
    X(curl_easy_getinfo)          \
    X(curl_easy_strerror)         \
    X(curl_slist_append)          \
    X(curl_slist_free_all)        \
    X(curl_multi_init)            \
    X(curl_multi_add_handle)      \
    X(curl_multi_remove_handle)   \
    X(curl_multi_perform)         \
    X(curl_multi_poll)            \
    X(curl_multi_wakeup)          \
    X(curl_multi_info_read)       \
    X(curl_multi_cleanup)         \
    X(curl_url)                   \
    X(curl_url_set)               \
    X(curl_url_cleanup)

struct Functions {
#define VARNETH_CURL_POINTER(name) decltype(&::name) name = nullptr;
    VARNETH_CURL_FUNCTIONS(VARNETH_CURL_POINTER)
#undef VARNETH_CURL_POINTER
};

// Filled once: all of the functions, or none when the library or one of them is missing. The
// library stays open for the life of the process.
const Functions& Curl() {
    static Functions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        Functions found;
        bool complete = true;
#define VARNETH_CURL_FIND(name)                                                 \
    found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
    complete = complete && found.name != nullptr;
        VARNETH_CURL_FUNCTIONS(VARNETH_CURL_FIND)
#undef VARNETH_CURL_FIND
        if (complete)
            functions = found;
    });
    return functions;
}

}  // namespace

namespace varneth::platform {

bool CurlLoaded() {
    return Curl().curl_easy_init != nullptr;
}

}  // namespace varneth::platform

// libcurl declares an enum as the last parameter before "...", and va_start must name it. Both
// enums are int-sized and passed as an int by every ABI this is built for, as libcurl itself
// reads them; clang's warning about the enum's promotion is silenced for that reason alone.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int));
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

// Without the library, no handle is ever made: the calls that make one fail, and the others are
// never reached with a handle.
extern "C" {

CURLcode curl_global_init(long flags) {
    const auto f = Curl().curl_global_init;
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const auto f = Curl().curl_easy_init;
    return f ? f() : nullptr;
}

void curl_easy_cleanup(CURL* handle) {
    if (const auto f = Curl().curl_easy_cleanup)
        f(handle);
}

// The one argument after the option has the type that the option's number range says, as
// libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    const auto f = Curl().curl_easy_setopt;
    if (!f)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = f(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = f(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using AnyFunction = void (*)();
        result = f(handle, option, va_arg(arguments, AnyFunction));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = f(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = f(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

// Every CURLINFO takes a pointer to where the answer goes.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const auto f = Curl().curl_easy_getinfo;
    if (!f)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    void* answer = va_arg(arguments, void*);
    va_end(arguments);
    return f(handle, info, answer);
}

const char* curl_easy_strerror(CURLcode code) {
    const auto f = Curl().curl_easy_strerror;
    return f ? f(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const auto f = Curl().curl_slist_append;
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (const auto f = Curl().curl_slist_free_all)
        f(list);
}

CURLM* curl_multi_init() {
    const auto f = Curl().curl_multi_init;
    return f ? f() : nullptr;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    const auto f = Curl().curl_multi_add_handle;
    return f ? f(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    const auto f = Curl().curl_multi_remove_handle;
    return f ? f(multi, easy) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    const auto f = Curl().curl_multi_perform;
    return f ? f(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extraCount, int timeoutMs,
                          int* ready) {
    const auto f = Curl().curl_multi_poll;
    return f ? f(multi, extra, extraCount, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    const auto f = Curl().curl_multi_wakeup;
    return f ? f(multi) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    const auto f = Curl().curl_multi_info_read;
    return f ? f(multi, left) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    const auto f = Curl().curl_multi_cleanup;
    return f ? f(multi) : CURLM_INTERNAL_ERROR;
}

CURLU* curl_url() {
    const auto f = Curl().curl_url;
    return f ? f() : nullptr;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* content, unsigned int flags) {
    const auto f = Curl().curl_url_set;
    return f ? f(url, part, content, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_url_cleanup(CURLU* url) {
    if (const auto f = Curl().curl_url_cleanup)
        f(url);
}

}  // extern "C"
