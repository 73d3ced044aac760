// One entry of a BIOS fixed-disk parameter table in the 16-byte layout of the IBM PC/AT: the
// block a drive's parameter vector (interrupt 41h or 46h) points at. Words are little-endian;
// the entry of type n lies n - 1 entries after that of type 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace gm::machine {

inline constexpr std::size_t kDiskEntryBytes = 16;
// The last offset of a segment at which a whole entry fits.
inline constexpr uint16_t kLastDiskEntry = 0x10000 - kDiskEntryBytes;

// Where each field starts in an entry.
namespace disk_field {
inline constexpr std::size_t cyls = 0, heads = 2, rwc = 3, wpc = 5, ecc_burst = 7, control = 8,
                             timeouts = 9, lzone = 12, spt = 14, reserved = 15;
}  // namespace disk_field

struct DiskEntry {
  int16_t cyls = 0;
  uint8_t heads = 0;
  int16_t rwc = 0;  // reduced write current cylinder (XT controllers)
  int16_t wpc = 0;  // write precompensation cylinder; -1: none
  uint8_t ecc_burst = 0;
  uint8_t control = 0;  // bit 3: more than 8 heads
  uint8_t timeouts[3] = {};
  int16_t lzone = 0;  // landing zone
  uint8_t spt = 0;    // sectors per track
  uint8_t reserved = 0;
};

constexpr DiskEntry decode_disk_entry(std::span<const uint8_t, kDiskEntryBytes> b) {
  auto word = [&](std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); };
  DiskEntry e;
  e.cyls = word(disk_field::cyls);
  e.heads = b[disk_field::heads];
  e.rwc = word(disk_field::rwc);
  e.wpc = word(disk_field::wpc);
  e.ecc_burst = b[disk_field::ecc_burst];
  e.control = b[disk_field::control];
  for (std::size_t i = 0; i < 3; ++i) e.timeouts[i] = b[disk_field::timeouts + i];
  e.lzone = word(disk_field::lzone);
  e.spt = b[disk_field::spt];
  e.reserved = b[disk_field::reserved];
  return e;
}

constexpr std::array<uint8_t, kDiskEntryBytes> encode_disk_entry(const DiskEntry& e) {
  std::array<uint8_t, kDiskEntryBytes> b{};
  auto word = [&](std::size_t at, int16_t w) {
    b[at] = static_cast<uint8_t>(w & 0xFF);
    b[at + 1] = static_cast<uint8_t>((w >> 8) & 0xFF);
  };
  word(disk_field::cyls, e.cyls);
  b[disk_field::heads] = e.heads;
  word(disk_field::rwc, e.rwc);
  word(disk_field::wpc, e.wpc);
  b[disk_field::ecc_burst] = e.ecc_burst;
  b[disk_field::control] = e.control;
  for (std::size_t i = 0; i < 3; ++i) b[disk_field::timeouts + i] = e.timeouts[i];
  word(disk_field::lzone, e.lzone);
  b[disk_field::spt] = e.spt;
  b[disk_field::reserved] = e.reserved;
  return b;
}

// Offset of type n's entry (n from 1) in a table whose type 1 is at type1.
constexpr uint16_t disk_entry_offset(uint16_t type1, int n) {
  return static_cast<uint16_t>(type1 + kDiskEntryBytes * static_cast<std::size_t>(n - 1));
}

}  // namespace gm::machine
