#include "machine/rom_area.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "machine/rom.h"

namespace gm::machine {

namespace {

constexpr uint32_t kE000 = 0xE0000;
constexpr std::size_t kBlock = 0x10000;
constexpr std::size_t kMaxSystemRom = 128 * 1024;

// What empty ROM reads as, for views of it.
const std::array<uint8_t, kBlock>& empty_rom() {
  static const std::array<uint8_t, kBlock> ff = [] {
    std::array<uint8_t, kBlock> a;
    a.fill(0xFF);
    return a;
  }();
  return ff;
}

// The buffers of areas that have gone, for the next images: a scan takes and drops one an
// image, often on different threads, and a new buffer each time would be taken from the system
// and given back each time, at the cost of page faults and of flushing every processor's
// address cache. The pool lives as long as the program, for areas that go at its end too.
struct Pool {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> buffers;
};
Pool& pool() {
  static Pool* const p = new Pool;
  return *p;
}
constexpr std::size_t kPoolMax = 64;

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
  std::fill(to(held_from_), to(rom_base), uint8_t{0xFF});
  std::copy(rom.begin(), rom.end(), to(rom_base));
  for (const OptionRom& opt : option_roms) {
    const uint32_t a = uint32_t{opt.segment} << 4;
    if (a < kStart || a >= kEnd) continue;
    std::copy_n(opt.image.begin(), std::min<std::size_t>(opt.image.size(), kEnd - a), to(a));
  }
}

RomArea::~RomArea() {
  Pool& p = pool();
  const std::lock_guard lock(p.mutex);
  if (p.buffers.size() < kPoolMax) p.buffers.push_back(std::move(bytes_));
}

std::vector<uint8_t> RomArea::spare_buffer() {
  Pool& p = pool();
  const std::lock_guard lock(p.mutex);
  if (p.buffers.empty()) return {};
  std::vector<uint8_t> b = std::move(p.buffers.back());
  p.buffers.pop_back();
  return b;
}

std::span<const uint8_t> RomArea::view(uint32_t a, std::size_t len) const {
  if (a >= held_from_) return {bytes_.data() + (a - held_from_), len};
  if (a + len <= held_from_ && (a % kBlock) + len <= kBlock)
    return {empty_rom().data() + a % kBlock, len};
  return {};
}

}  // namespace gm::machine
