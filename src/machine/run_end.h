// How a run of the program ends, when it does not simply return from its main: every such end
// unwinds to the host's runner as one exception of this type. The program's own code has no
// other exceptions and never catches this one.
#pragma once

#include <cstdint>

namespace gm::machine {

enum class EndReason : uint8_t {
  restart,       // far call to F000:FFF0
  terminated,    // the program ended itself with an exit status
  keys_ran_out,  // headless: the program wanted a key and the script was used up
};

struct RunEnd {
  EndReason reason = EndReason::terminated;
  int status = 0;
};

}  // namespace gm::machine
