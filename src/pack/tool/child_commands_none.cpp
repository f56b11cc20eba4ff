// A build without the JSON library: the window's client is not built either, so nothing asks
// for these commands.
#include "child_commands.h"

namespace varneth::pack::tool {

bool RunChildCommand(const std::string&, const std::vector<std::string>&, int&) {
    return false;
}

}  // namespace varneth::pack::tool
