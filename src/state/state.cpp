#include "state/state.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The linker marks where the sections of program state begin and end. Where each thread has a
// copy of gm_state of its own, these mark the copy that every thread's starts as, which nothing
// writes.
extern "C" {
[[gnu::weak]] extern std::byte __start_gm_state[];
[[gnu::weak]] extern std::byte __stop_gm_state[];
[[gnu::weak]] extern std::byte __start_gm_screen_state[];
[[gnu::weak]] extern std::byte __stop_gm_screen_state[];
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

// Under the address sanitizer a section holds red zones between the globals, which memcpy and
// memcmp would report: byte loops that the sanitizer does not check read them there.
[[gnu::no_sanitize_address]] void copy_bytes(std::byte* to, const std::byte* from, std::size_t n) {
#ifdef GM_STATE_HAS_RED_ZONES
  for (std::size_t i = 0; i < n; ++i) static_cast<volatile std::byte*>(to)[i] = from[i];
#else
  std::memcpy(to, from, n);
#endif
}

[[gnu::no_sanitize_address]] bool same_bytes(const std::byte* a, const std::byte* b,
                                             std::size_t n) {
#ifdef GM_STATE_HAS_RED_ZONES
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<const volatile std::byte*>(a)[i] != b[i]) return false;
  return true;
#else
  return std::memcmp(a, b, n) == 0;
#endif
}

std::size_t size_of(const std::byte* start, const std::byte* stop) {
  return start == nullptr ? 0 : static_cast<std::size_t>(stop - start);
}

std::size_t section_size() { return size_of(__start_gm_state, __stop_gm_state); }

std::vector<std::byte> copy_of(const std::byte* start, std::size_t n) {
  std::vector<std::byte> image(n);
  copy_bytes(image.data(), start, n);
  return image;
}

// Taken while static objects are constructed: program state is constant-initialised, so it
// holds its load values then, before any code of the program has run.
const std::vector<std::byte> screens_at_load =
    copy_of(__start_gm_screen_state, size_of(__start_gm_screen_state, __stop_gm_screen_state));

#if defined(__EMSCRIPTEN__)

std::byte* this_threads_copy() { return __start_gm_state; }

const std::vector<std::byte> at_load = copy_of(__start_gm_state, section_size());

std::span<const std::byte> load_values() { return at_load; }

#else

// Where the section lies in the program's block of thread-local data: the same place in the
// TLS segment, which every thread's block starts as, and in each thread's block.
std::ptrdiff_t offset_in_thread_block() {
  std::byte* segment = nullptr;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_TLS)
            *static_cast<std::byte**>(out) =
                reinterpret_cast<std::byte*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        return 1;  // the program itself comes first
      },
      &segment);
  return __start_gm_state - segment;
}

std::byte* this_threads_copy() {
  static const std::ptrdiff_t offset = offset_in_thread_block();
  thread_local std::byte* const copy = [] {
    void* block = nullptr;
    void* const program = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
    // The program's thread-local data is made with each thread, so every thread has a block.
    if (program == nullptr || dlinfo(program, RTLD_DI_TLS_DATA, &block) != 0 || block == nullptr)
      std::abort();
    dlclose(program);
    return static_cast<std::byte*>(block) + offset;
  }();
  return copy;
}

std::span<const std::byte> load_values() { return {__start_gm_state, section_size()}; }

#endif

}  // namespace

std::span<std::byte> bytes() {
  if (__start_gm_state == nullptr) return {};
  return {this_threads_copy(), section_size()};
}

std::span<const std::byte> load_image() { return load_values(); }

std::span<std::byte> screen_bytes() {
  return {__start_gm_screen_state, size_of(__start_gm_screen_state, __stop_gm_screen_state)};
}

std::span<const std::byte> screen_load_image() { return screens_at_load; }

void restore() {
  const std::span<std::byte> now = bytes();
  const std::span<const std::byte> loaded = load_values();
  copy_bytes(now.data(), loaded.data(), std::min(now.size(), loaded.size()));
  const std::span<std::byte> screens = screen_bytes();
  const std::size_t n = std::min(screens.size(), screens_at_load.size());
  if (!same_bytes(screens.data(), screens_at_load.data(), n))
    copy_bytes(screens.data(), screens_at_load.data(), n);
}

}  // namespace gm::state
