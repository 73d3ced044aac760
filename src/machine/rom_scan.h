// Reading ROM as blocks: a whole segment as one view, and the search for a fixed-disk
// parameter entry of a given geometry, used by the BIOS-table locator and by the emulated
// power-on alike.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "machine/machine.h"

namespace gm::machine {

inline constexpr std::size_t kSegmentBytes = 0x10000;

// The 64 KiB of segment seg: the machine's view of it, or, when it offers none, a copy read
// through peekb into scratch.
std::span<const uint8_t> segment_bytes(const Machine& m, uint16_t seg,
                                       std::vector<uint8_t>& scratch);

// The first offset, up to last_off, where a fixed-disk parameter entry of cyls cylinders,
// heads heads and spt sectors per track begins (machine/disk_entry.h). segment is a whole
// segment's bytes; the entry at last_off must lie in it.
std::optional<uint16_t> find_drive_entry(std::span<const uint8_t> segment, uint16_t cyls,
                                         uint8_t heads, uint8_t spt, uint16_t last_off);

}  // namespace gm::machine
