#pragma once
// A loopback port where nothing listens, for tests of refused connections: the system picks a
// free port, it is bound and closed again, so a connection there is refused at once.
#include "support/loopback_socket.h"

namespace varneth::testing {

inline int ClosedPort() {
    int port = 0;
    ListenOnLoopback(port);  // closed again as the returned socket goes
    return port;
}

}  // namespace varneth::testing
