// Locating the fixed-disk parameter table in ROM and walking it.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/state.h"
#include "machine/rom_scan.h"

namespace gm::biostable {

thread_local constinit State state;

using machine::FarPtr;
using machine::pc;

namespace {

constexpr uint16_t last_entry_off = machine::kLastDiskEntry;
constexpr uint16_t sig_heads = 4;
constexpr uint16_t sig_spt = 17;

uint16_t at(uint16_t off, unsigned plus) { return static_cast<uint16_t>(off + plus); }

// Scans E000 then F000, every byte offset up to the last whole entry, for an entry of the
// given cylinders with 4 heads and 17 sectors per track. searchptr is left where the scan
// stopped: at the entry found, or at the last offset of F000.
bool scan_for(uint16_t cyls) {
  const machine::Machine& m = pc();
  std::vector<uint8_t> scratch;
  for (uint16_t seg : {uint16_t{0xE000}, uint16_t{0xF000}}) {
    const std::optional<uint16_t> off = machine::find_drive_entry(
        machine::segment_bytes(m, seg, scratch), cyls, sig_heads, sig_spt, last_entry_off);
    state.searchptr = FarPtr{seg, off.value_or(last_entry_off)};
    if (off) {
      state.start_type_ptr = state.searchptr;
      return true;
    }
  }
  return false;
}

}  // namespace

bios_type_rec read_type(FarPtr p) {
  const machine::Machine& m = pc();
  const std::span<const uint8_t> v = m.rom_view(p.seg, p.off, machine::kDiskEntryBytes);
  if (v.size() == machine::kDiskEntryBytes)
    return machine::decode_disk_entry(v.first<machine::kDiskEntryBytes>());
  // Not in ROM (a parameter block in RAM): byte by byte, as the machine wraps.
  std::array<uint8_t, machine::kDiskEntryBytes> b{};
  for (unsigned i = 0; i < b.size(); ++i) b[i] = m.peekb(p.seg, at(p.off, i));
  return machine::decode_disk_entry(b);
}

TableSearch locate_table() {
  state.start_type_ptr = FarPtr{};
  if (scan_for(306)) return TableSearch::type1;
  // No IBM type 1: some BIOSes start their table with what IBM numbers type 2.
  if (scan_for(615)) return TableSearch::fallback;
  return TableSearch::not_found;
}

void seektypes() {
  machine::Machine& m = pc();
  const int col = m.con_wherex();
  const int row = m.con_wherey();

  const TableSearch found = locate_table();
  if (found != TableSearch::type1) {
    m.con_gotoxy(1, 25);
    m.con_clreol();
    m.std_write("searching for type 1 = 615 cyls 4 heads 17 spt");
    // Both messages share the bottom line: a new line there would scroll the whole screen,
    // the system-check window with it.
    if (found == TableSearch::not_found) m.std_write("     type 1 not found");
  }
  m.con_gotoxy(col, row);
}

void counttypes() {
  state.num_types = 0;
  if (state.start_type_ptr.null()) return;

  state.typeptr = state.start_type_ptr;
  state.count = 1;
  state.end = 0;
  while (state.end == 0) {
    const bios_type_rec e = read_type(state.typeptr);
    if (plausible(e)) {
      state.num_types = static_cast<int16_t>(state.count);
      ++state.count;
    }
    if (ends_table(e) || uint32_t{state.typeptr.off} + machine::kDiskEntryBytes > last_entry_off) {
      state.end = 1;
    } else {
      state.typeptr.off = static_cast<uint16_t>(state.typeptr.off + machine::kDiskEntryBytes);
    }
  }
}

FarPtr type_ptr(int n) {
  return FarPtr{state.start_type_ptr.seg, machine::disk_entry_offset(state.start_type_ptr.off, n)};
}

void walk_listing(const std::function<bool(int, const bios_type_rec&, bool)>& visit) {
  state.typeptr = state.start_type_ptr;
  state.end = 0;
  if (state.start_type_ptr.null()) return;
  // Each entry read once: the one after an entry says whether the table ends there.
  bios_type_rec e = read_type(state.typeptr);
  for (int n = 1;; ++n) {
    const FarPtr p = state.typeptr;
    const bool room = p.off <= last_entry_off - 16;
    const bios_type_rec next = room ? read_type({p.seg, at(p.off, 16)}) : bios_type_rec{};
    const bool last = !room || ends_table(next);
    if (last) state.end = 1;
    if (!visit(n, e, last) || last) return;
    state.typeptr.off = at(p.off, 16);
    e = next;
  }
}

}  // namespace gm::biostable
