// Program state declared once. Every global of the program folders is defined with GM_STATE
// and its load value, which places it in the one section of the executable that holds program
// state; restore() puts that whole section back as it was at load.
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

// The bytes of all program state as they are now, and as they were at load.
std::span<std::byte> bytes();
std::span<const std::byte> load_image();

// Puts every byte of program state back as at load. Heap buffers that state points to must be
// let go of first (see reset_program_state).
void restore();

}  // namespace gm::state

// Defines program state: GM_STATE(int16_t) model_y = 0; constinit makes the load value a
// constant, there before any code runs.
#define GM_STATE(T) [[gnu::section("gm_state")]] constinit typename ::gm::state::plain<T>::type
