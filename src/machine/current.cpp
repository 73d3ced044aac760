#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"

namespace gm::machine {
namespace {
Machine* g_current = nullptr;
}

Machine& pc() {
  if (g_current == nullptr) {
    std::fputs("geomatch: no machine installed\n", stderr);
    std::abort();
  }
  return *g_current;
}

void install(Machine* machine) { g_current = machine; }

}  // namespace gm::machine
