// The ROM area of the PC, C0000h to FFFFFh, as a machine holds it: the system ROM ending at
// FFFFFh, the adapter ROMs at their segments, FFh where no image lies from segment E000 (or the
// lowest adapter ROM) up, and below that nothing, which the machine reads as FFh too. ROM is
// never written, so an area can be built away from the machine that reads it (a scan builds
// the next images' areas on threads of their own) and handed to it whole.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/emulated_pc.h"

namespace gm::machine {

class RomArea {
 public:
  static constexpr uint32_t kStart = 0xC0000;
  static constexpr uint32_t kEnd = 0x100000;

  // system_rom empty: the built-in ROM. Of a system ROM over 128 KiB the last 128 KiB count.
  RomArea(std::span<const uint8_t> system_rom, const std::vector<OptionRom>& option_roms);
  // A system ROM alone, taken over without a copy when it is a whole 64 or 128 KiB.
  explicit RomArea(std::vector<uint8_t> system_rom);
  RomArea(const RomArea&) = delete;
  RomArea& operator=(const RomArea&) = delete;

  // Below this address nothing is held; the machine reads FFh there and gives no view.
  [[nodiscard]] uint32_t filled_from() const { return filled_from_; }
  // The byte at a, filled_from() <= a < kEnd.
  [[nodiscard]] uint8_t byte(uint32_t a) const {
    return a < held_from_ ? uint8_t{0xFF} : bytes_[a - held_from_];
  }
  // The len bytes at a, filled_from() <= a and a + len <= kEnd, within one 64 KiB block of the
  // area; empty where they are not held in one piece.
  [[nodiscard]] std::span<const uint8_t> view(uint32_t a, std::size_t len) const;

 private:
  void assemble(std::span<const uint8_t> system_rom, const std::vector<OptionRom>& option_roms);

  std::vector<uint8_t> bytes_;  // the bytes from held_from_ to kEnd
  uint32_t held_from_ = kEnd;   // from filled_from_ up to here: FFh, not held
  uint32_t filled_from_ = kEnd;
};

}  // namespace gm::machine
