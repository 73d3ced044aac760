// Program state declared once. Every global of the program folders is defined with GM_STATE
// (or GM_SCREEN_STATE) and its load value, which places it in one of the two sections of the
// executable that hold program state; restore() puts them back as they were at load.
//
// Each thread has a copy of the GM_STATE section of its own, as at load when the thread starts,
// so that threads can run the program's rules on machines of their own side by side (a scan
// does). The screens' windows and menus, and the names the screens point at, are loaded
// pointing at one another, which a copy per thread cannot be: they are one set for the
// program, in the GM_SCREEN_STATE section, and the screens are shown on one thread only.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

namespace gm::state {

// State is put back byte for byte, so it must be plain data: a std::string or a container
// here would be a compile error rather than a corrupted heap.
template <class T>
struct plain {
  static_assert(std::is_trivially_copyable_v<T>,
                "program state is put back byte for byte: it must be plain data");
  using type = T;
};

// The bytes of the calling thread's program state as they are now, and as they were at load.
std::span<std::byte> bytes();
std::span<const std::byte> load_image();

// The same for the screens' state.
std::span<std::byte> screen_bytes();
std::span<const std::byte> screen_load_image();

// Puts every byte of the calling thread's program state back as at load, and of the screens'
// state the bytes that differ from their load values (so that threads that showed no screen
// only read them). Heap buffers that state points to must be let go of first (see
// reset_program_state).
void restore();

}  // namespace gm::state

// The web page runs the program on one thread only. Elsewhere the program's code is always
// part of the executable (never of a shared library), which reaches its thread-local data as
// directly as other data.
#if defined(__EMSCRIPTEN__)
#define GM_STATE_THREAD
#else
#define GM_STATE_THREAD __attribute__((tls_model("local-exec"))) thread_local
#endif

// Defines program state: GM_STATE(int16_t) model_y = 0; constinit makes the load value a
// constant, there before any code runs.
#define GM_STATE(T) \
  [[gnu::section("gm_state")]] GM_STATE_THREAD constinit typename ::gm::state::plain<T>::type
#define GM_SCREEN_STATE(T) \
  [[gnu::section("gm_screen_state")]] constinit typename ::gm::state::plain<T>::type

// Declares program state defined elsewhere: GM_STATE_EXTERN int16_t model_y; (constinit tells
// the compiler that no code has to run before it is read).
#define GM_STATE_EXTERN extern GM_STATE_THREAD constinit
#define GM_SCREEN_STATE_EXTERN extern constinit
