#include "state/state.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The linker marks where the section of program state begins and ends.
extern "C" {
[[gnu::weak]] extern std::byte __start_gm_state[];
[[gnu::weak]] extern std::byte __stop_gm_state[];
}

namespace gm::state {

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define GM_STATE_HAS_RED_ZONES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GM_STATE_HAS_RED_ZONES 1
#endif
#endif

// Under the address sanitizer the section holds red zones between the globals, which memcpy
// would report: a byte loop that the sanitizer does not check copies it there.
[[gnu::no_sanitize_address]] void copy_bytes(std::byte* to, const std::byte* from, std::size_t n) {
#ifdef GM_STATE_HAS_RED_ZONES
  for (std::size_t i = 0; i < n; ++i) static_cast<volatile std::byte*>(to)[i] = from[i];
#else
  std::memcpy(to, from, n);
#endif
}

std::vector<std::byte> capture() {
  const std::span<std::byte> now = bytes();
  std::vector<std::byte> image(now.size());
  copy_bytes(image.data(), now.data(), now.size());
  return image;
}

// Taken while static objects are constructed: program state is constant-initialised, so it
// holds its load values then, before any code of the program has run.
const std::vector<std::byte> at_load = capture();

}  // namespace

std::span<std::byte> bytes() {
  if (__start_gm_state == nullptr) return {};
  return {__start_gm_state, static_cast<std::size_t>(__stop_gm_state - __start_gm_state)};
}

std::span<const std::byte> load_image() { return at_load; }

void restore() {
  const std::span<std::byte> now = bytes();
  copy_bytes(now.data(), at_load.data(), std::min(now.size(), at_load.size()));
}

}  // namespace gm::state
