/*
 * Serves the library's buffers with non-throwing new; fail_allocation(2) sets a countdown in the
 * shared state that lets one call through and makes the next return nullptr.
 */
#include "winlib/alloc.h"

#include <new>

#include "winlib/state.h"

namespace gm::winlib {

uint8_t* alloc_buffer(int size) {
  if (state.alloc_failure_countdown > 0 && --state.alloc_failure_countdown == 0) return nullptr;
  if (size <= 0) return nullptr;
  return new (std::nothrow) uint8_t[static_cast<unsigned>(size)];
}

void free_buffer(uint8_t* buffer) { delete[] buffer; }

void fail_allocation(int nth) { state.alloc_failure_countdown = nth > 0 ? nth : 0; }

}  // namespace gm::winlib
