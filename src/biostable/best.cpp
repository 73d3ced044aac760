// Choosing the standard BIOS type that carries a catalogue drive best.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/state.h"
#include "catalogue/catalogue.h"
#include "services/look.h"
#include "services/services.h"
#include "winlib/window.h"

namespace gm::biostable {

using machine::FarPtr;
namespace cat = gm::catalogue;

namespace {

float capacity(const bios_type_rec& e) {
  return cat::total_sectors(static_cast<uint16_t>(e.cyls), e.heads, e.spt);
}

// A type the search may offer. Besides the empty types, entries that fail the plausibility
// test are left out: such an entry (data after a table, taken by the walk's count) is not a
// real type, and the type listing does not show it either. So are the types that the BIOS's
// family refuses: one of them in CMOS makes that BIOS load its setup's defaults.
bool offerable(const bios_type_rec& e, int n, const BiosFamily& family) {
  return e.heads != 0 && plausible(e) && !family_refuses(family, n);
}

}  // namespace

TypeTable read_type_table() {
  TypeTable out;
  if (state.num_types <= 0) return out;
  const std::span<const uint8_t> view =
      machine::pc().rom_view(state.start_type_ptr.seg, state.start_type_ptr.off,
                             machine::kDiskEntryBytes * static_cast<std::size_t>(state.num_types));
  out.types.reserve(static_cast<std::size_t>(state.num_types));
  const BiosFamily& family = bios_family();
  for (int n = 1; n <= state.num_types; ++n) {
    const std::size_t at = machine::kDiskEntryBytes * static_cast<std::size_t>(n - 1);
    const bios_type_rec e =
        at + machine::kDiskEntryBytes <= view.size()
            ? machine::decode_disk_entry(view.subspan(at).first<machine::kDiskEntryBytes>())
            : read_type(type_ptr(n));
    if (offerable(e, n, family))
      out.types.push_back({n, static_cast<uint16_t>(e.cyls), e.heads, e.spt, e.wpc, capacity(e)});
  }
  return out;
}

DriveGeometry drive_geometry(const cat::drive_rec& r, bool at_bus) {
  return {r.cyls,
          r.heads,
          r.spt,
          r.wpc,
          r.xlate_class,
          at_bus,
          cat::total_sectors(r.cyls, r.heads, r.spt)};
}

namespace {

// A choice: its number and capacity.
void choose(const TableType& t, float cap, BestType& best) {
  best.type = t.n;
  best.sectors = cap;
}

// AT-bus drives translate any geometry: only the capacity counts, within the drive's class.
BestType search_at_bus(const TypeTable& table, const DriveGeometry& d) {
  BestType best;
  for (const TableType& t : table.types) {
    best.last_looked = t.cap;
    float cap = t.cap;
    if (d.xlate_class == 1 && t.spt != 17) cap = 0;
    if (d.xlate_class == 2 && (t.spt != 17 || t.heads != 8)) cap = 0;
    if (cap == d.sectors) {
      choose(t, cap, best);
      return best;
    }
    if (cap > best.sectors && cap < d.sectors) choose(t, cap, best);
  }
  return best;
}

// Whether a pass accepts a type by its write precompensation, relative to the drive's.
bool accepts(int pass, const DriveGeometry& d, int16_t wpc) {
  const int16_t dwpc = d.wpc;
  if (dwpc >= 0) {
    if (pass == 1) return wpc == dwpc;
    if (pass == 2) return wpc >= 0 && wpc < dwpc;
    return true;
  }
  if (pass == 1) return wpc < 0 || static_cast<uint16_t>(wpc) >= d.cyls;
  return true;
}

// Drives that talk to the BIOS in their own geometry: a type must fit inside it, and a type
// whose precompensation suits the drive is preferred to one of equal capacity.
BestType search_geometry(const TypeTable& table, const DriveGeometry& d) {
  const int passes = d.wpc >= 0 ? 3 : 2;
  BestType best;
  for (int pass = 1; pass <= passes; ++pass) {
    for (const TableType& t : table.types) {
      best.last_looked = t.cap;
      const bool fits = t.heads <= d.heads && t.cyls <= d.cyls && t.spt <= d.spt &&
                        t.cap > best.sectors && t.cap <= d.sectors;
      if (!fits || !accepts(pass, d, t.wpc)) continue;
      choose(t, t.cap, best);
      if (t.cap == d.sectors) return best;
    }
  }
  return best;
}

// The best type's number blinks (bright cyan on blue; bright white on black), its geometry
// follows in bright white on blue or plain white on black.
constexpr shell::shade type_number_att = {0x9B, 0x8F};
constexpr shell::shade type_geometry_att = {0x1F, 0x07};

}  // namespace

TypeRule type_rule(const cat::Decoded& d) {
  if (d.scsi) return TypeRule::scsi;
  if (d.embxt && !d.ide) return TypeRule::xt_bus;
  return TypeRule::search;
}

TypeRule type_rule() { return type_rule(cat::decoded_flags()); }

BestType best_type(const TypeTable& table, const DriveGeometry& drive) {
  return drive.at_bus ? search_at_bus(table, drive) : search_geometry(table, drive);
}

void best_type_search() {
  state.found_type = 0;
  cat::state.bestlbas = 0;
  if (cat::state.dtptr == nullptr) return;
  DriveGeometry drive = drive_geometry(*cat::state.dtptr, cat::state.ide == 1);
  drive.sectors = cat::state.drivelbas;
  const BestType best = best_type(read_type_table(), drive);
  if (best.last_looked) cat::state.lbas = *best.last_looked;
  if (best.type == 0) return;
  state.found_type = static_cast<uint8_t>(best.type);
  cat::state.bestlbas = best.sectors;
  state.besttypeptr = type_ptr(best.type);
}

void findbesttype() {
  best_type_search();
  if (state.found_type == 0) {
    winlib::aprintf(shell::pick(shell::bright_text),
                    "           No Acceptable Drive Type Found!!                      ");
    cat::state.bestlbas = 0;
    return;
  }
  state.typeptr = state.besttypeptr;
  const bios_type_rec e = read_type(state.typeptr);
  cat::state.lbas = capacity(e);
  cat::state.meg = cat::megabytes(cat::state.lbas);
  winlib::aprintf(shell::pick(type_number_att), "%2d ", state.found_type);
  winlib::aprintf(shell::pick(type_geometry_att),
                  "%4d   %2d      %4d    %4d      %2d    %6.2f    %9.0f",
                  static_cast<uint16_t>(e.cyls), e.heads, e.wpc, e.lzone, e.spt,
                  static_cast<double>(cat::state.meg), static_cast<double>(cat::state.lbas));
}

}  // namespace gm::biostable
