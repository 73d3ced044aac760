// The AT's CMOS checksum: the 16-bit sum of registers 10h-2Dh, stored high byte first in 2Eh
// and 2Fh. Whatever sums or checks CMOS takes the range from here.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

namespace gm::machine {

inline constexpr uint8_t kCmosSumFirst = 0x10;
inline constexpr uint8_t kCmosSumLast = 0x2D;
inline constexpr uint8_t kCmosSumHigh = 0x2E;
inline constexpr uint8_t kCmosSumLow = 0x2F;

// The sum of the registers of the range, each read by reg(number) once, in rising order.
template <class Reg>
requires std::is_invocable_r_v<uint8_t, Reg&, uint8_t> uint16_t cmos_sum(Reg&& reg) {
  uint16_t sum = 0;
  for (unsigned r = kCmosSumFirst; r <= kCmosSumLast; ++r)
    sum = static_cast<uint16_t>(sum + reg(static_cast<uint8_t>(r)));
  return sum;
}

// Of an image's bytes (a register past its end counts as 0).
uint16_t cmos_sum(std::span<const uint8_t> bytes);
bool cmos_checksum_ok(std::span<const uint8_t> bytes);
void set_cmos_checksum(std::span<uint8_t> bytes);

}  // namespace gm::machine
