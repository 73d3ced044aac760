#include "host/commands.h"
namespace gm::host {
int scan_command(std::span<const char* const>, const HostIo&) { return 1; }
}  // namespace gm::host
