#include "machine/rom_scan.h"

#include <cstring>

#include "machine/disk_entry.h"

namespace gm::machine {

std::span<const uint8_t> segment_bytes(const Machine& m, uint16_t seg,
                                       std::vector<uint8_t>& scratch) {
  std::span<const uint8_t> view = m.rom_view(seg, 0, kSegmentBytes);
  if (view.size() == kSegmentBytes) return view;
  scratch.resize(kSegmentBytes);
  for (std::size_t off = 0; off < kSegmentBytes; ++off)
    scratch[off] = m.peekb(seg, static_cast<uint16_t>(off));
  return scratch;
}

std::optional<uint16_t> find_drive_entry(std::span<const uint8_t> segment, uint16_t cyls,
                                         uint8_t heads, uint8_t spt, uint16_t last_off) {
  const auto low = static_cast<uint8_t>(cyls & 0xFF);
  const auto high = static_cast<uint8_t>(cyls >> 8);
  const uint8_t* const begin = segment.data();
  const uint8_t* const stop = begin + last_off + 1;  // candidates lie before stop
  // memchr finds the candidates for the low byte of the cylinders at the speed of memory;
  // the other three bytes are checked only there.
  for (const uint8_t* p = begin; p < stop; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, low, static_cast<std::size_t>(stop - p)));
    if (p == nullptr) break;
    if (p[disk_field::cyls + 1] == high && p[disk_field::heads] == heads &&
        p[disk_field::spt] == spt)
      return static_cast<uint16_t>(p - begin);
  }
  return std::nullopt;
}

}  // namespace gm::machine
