// A BIOS's user-definable drive type: the geometry its setup program stores in CMOS for a drive,
// from which the power-on check builds that drive's parameter block. Where the bytes stand and
// in which order differs from one BIOS family to another; the program tells the machine which
// (machine/emulated_pc.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "machine/disk_entry.h"

namespace gm::machine {

// The order of a user type's bytes in CMOS. Both begin with cylinders (word), heads and write
// precompensation (word), and end with the sectors per track; between these, AMI setups keep a
// control byte and the landing zone (word), Award 4.5x setups the landing zone alone.
enum class UserLayout : uint8_t { with_control, without_control };

// Where one drive's user type stands in CMOS: its first register and its layout.
struct UserTypePlace {
  uint8_t first = 0;
  UserLayout layout = UserLayout::with_control;
  friend bool operator==(const UserTypePlace&, const UserTypePlace&) = default;
};

// The user type of the BIOS a machine runs. type is the number its setup stores in CMOS for
// it, and drive[d] where the setup keeps drive d's geometry (none: not known, and the type
// gives that drive no geometry). type 0: the BIOS's family is not known; then an empty entry
// of the table above type 15, on a BIOS whose text offers a user type, is taken as one, in the
// places of drive[d].
struct UserTypeSetup {
  int type = 0;
  std::optional<UserTypePlace> drive[2] = {UserTypePlace{0x1B, UserLayout::with_control},
                                           UserTypePlace{0x24, UserLayout::with_control}};
  friend bool operator==(const UserTypeSetup&, const UserTypeSetup&) = default;
};

inline constexpr std::size_t kMaxUserTypeBytes = 9;

constexpr std::size_t user_type_bytes(UserLayout layout) {
  return layout == UserLayout::with_control ? 9 : 8;
}

// The fields of a user type that its bytes hold (rwc, ecc_burst and the time-outs stay 0; the
// control byte is 0 in the layout without it).
constexpr DiskEntry decode_user_type(UserLayout layout, std::span<const uint8_t> b) {
  auto word = [&](std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); };
  DiskEntry e;
  e.cyls = word(0);
  e.heads = b[2];
  e.wpc = word(3);
  const std::size_t lzone = layout == UserLayout::with_control ? 6 : 5;
  if (layout == UserLayout::with_control) e.control = b[5];
  e.lzone = word(lzone);
  e.spt = b[lzone + 2];
  return e;
}

// The bytes of a user type, user_type_bytes(layout) of them.
constexpr std::array<uint8_t, kMaxUserTypeBytes> encode_user_type(UserLayout layout,
                                                                  const DiskEntry& e) {
  std::array<uint8_t, kMaxUserTypeBytes> b{};
  auto word = [&](std::size_t at, int16_t w) {
    b[at] = static_cast<uint8_t>(w & 0xFF);
    b[at + 1] = static_cast<uint8_t>((w >> 8) & 0xFF);
  };
  word(0, e.cyls);
  b[2] = e.heads;
  word(3, e.wpc);
  const std::size_t lzone = layout == UserLayout::with_control ? 6 : 5;
  if (layout == UserLayout::with_control) b[5] = e.control;
  word(lzone, e.lzone);
  b[lzone + 2] = e.spt;
  return b;
}

}  // namespace gm::machine
