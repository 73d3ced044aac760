#include "winlib/alloc.h"

#include <new>

#include "state/state.h"
#include "winlib/state.h"

namespace gm::winlib {

GM_STATE(int) alloc_failure_countdown = 0;

uint8_t* alloc_buffer(int size) {
  if (alloc_failure_countdown > 0 && --alloc_failure_countdown == 0) return nullptr;
  if (size <= 0) return nullptr;
  return new (std::nothrow) uint8_t[static_cast<unsigned>(size)];
}

void free_buffer(uint8_t* buffer) { delete[] buffer; }

void fail_allocation(int nth) { alloc_failure_countdown = nth > 0 ? nth : 0; }

}  // namespace gm::winlib
