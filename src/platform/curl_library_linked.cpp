// Windows: libcurl is linked with the program and loaded with it.
#include "platform/curl_library.h"

namespace varneth::platform {

bool CurlLoaded() {
    return true;
}

}  // namespace varneth::platform
