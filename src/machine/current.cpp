#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"

namespace gm::machine {
namespace {
// Each thread runs the program on a machine of its own.
thread_local Machine* g_current = nullptr;
}  // namespace

Machine& pc() {
  if (g_current == nullptr) {
    std::fputs("geomatch: no machine installed\n", stderr);
    std::abort();
  }
  return *g_current;
}

void install(Machine* machine) { g_current = machine; }

}  // namespace gm::machine
