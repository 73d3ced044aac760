/*
 * Lays system and adapter ROM images into one buffer and hands out views of it. Whichever way an
 * area is built, bytes_ runs from held_from_ to kEnd, so an address is found by subtracting
 * held_from_. Buffers circulate: the destructor gives bytes_ to the pool that spare_buffer() takes
 * from.
 */
#include "machine/rom_area.h"

#include <algorithm>
#include <array>
#include <utility>

#include "machine/rom.h"
#include "machine/spare_pool.h"

namespace gm::machine {

namespace {

constexpr uint32_t kE000 = 0xE0000;
constexpr std::size_t kBlock = 0x10000;
constexpr std::size_t kMaxSystemRom = kSystemRomWindow;

// What empty ROM reads as, for views of it.
const std::array<uint8_t, kBlock>& empty_rom() {
  static const std::array<uint8_t, kBlock> ff = [] {
    std::array<uint8_t, kBlock> a;
    a.fill(0xFF);
    return a;
  }();
  return ff;
}

using Spares = SparePool<std::vector<uint8_t>, 64>;

}  // namespace

RomArea::RomArea(std::span<const uint8_t> system_rom, const std::vector<OptionRom>& option_roms) {
  if (system_rom.empty()) {
    assemble(builtin_rom(), option_roms);
  } else {
    assemble(system_rom, option_roms);
  }
}

RomArea::RomArea(std::vector<uint8_t> system_rom) {
  if (system_rom.size() != kBlock && system_rom.size() != 2 * kBlock) {
    assemble(system_rom, {});
    return;
  }
  held_from_ = kEnd - static_cast<uint32_t>(system_rom.size());
  // A 64 KiB image is held from F0000h while filled_from_ stays at E0000h, so segment E000 reads
  // FFh without being stored.
  filled_from_ = std::min(kE000, held_from_);
  bytes_ = std::move(system_rom);
}

void RomArea::assemble(std::span<const uint8_t> rom, const std::vector<OptionRom>& option_roms) {
  if (rom.size() > kMaxSystemRom) rom = rom.last(kMaxSystemRom);
  const uint32_t rom_base = kEnd - static_cast<uint32_t>(rom.size());
  filled_from_ = std::min(kE000, rom_base);
  for (const OptionRom& opt : option_roms)
    if (!opt.image.empty())
      filled_from_ = std::min(filled_from_, std::max(kStart, uint32_t{opt.segment} << 4));
  held_from_ = filled_from_;
  bytes_ = spare_buffer();
  bytes_.resize(kEnd - held_from_);
  auto to = [this](uint32_t a) { return bytes_.begin() + (a - held_from_); };
  // This fill and the copy after it write every byte up to kEnd, so nothing left in a reused
  // buffer shows through. Adapter ROMs come last and win any overlap.
  std::fill(to(held_from_), to(rom_base), uint8_t{0xFF});
  std::copy(rom.begin(), rom.end(), to(rom_base));
  for (const OptionRom& opt : option_roms) {
    const uint32_t a = uint32_t{opt.segment} << 4;
    if (a < kStart || a >= kEnd) continue;
    std::copy_n(opt.image.begin(), std::min<std::size_t>(opt.image.size(), kEnd - a), to(a));
  }
}

RomArea::~RomArea() { Spares::give(std::move(bytes_)); }

std::vector<uint8_t> RomArea::spare_buffer() { return Spares::take(); }

std::span<const uint8_t> RomArea::view(uint32_t a, std::size_t len) const {
  if (a >= held_from_) return {bytes_.data() + (a - held_from_), len};
  // With 64 KiB held, 200h bytes at E8000h come from offset 8000h of the FFh block; a range
  // crossing held_from_ gets an empty span.
  if (a + len <= held_from_ && (a % kBlock) + len <= kBlock)
    return {empty_rom().data() + a % kBlock, len};
  return {};
}

}  // namespace gm::machine
