// Choosing the standard BIOS type that carries a catalogue drive best.
#include <algorithm>
#include <cstdint>
#include <span>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "shell/look.h"
#include "shell/services.h"
#include "state/state.h"
#include "winlib/window.h"

namespace gm::biostable {

using machine::FarPtr;
namespace cat = gm::catalogue;

GM_STATE(uint8_t) found_type = 0;
GM_STATE(FarPtr) besttypeptr;

namespace {

float capacity(const bios_type_rec& e) {
  return cat::total_sectors(static_cast<uint16_t>(e.cyls), e.heads, e.spt);
}

// A type the search may offer. Besides the empty types, entries that fail the plausibility
// test are left out: such an entry (data after a table, taken by the walk's count) is not a
// real type, and the type listing does not show it either.
bool offerable(const bios_type_rec& e) { return e.heads != 0 && plausible(e); }

// The table's types 1 to num_types, read as one block of ROM when the machine has a view of it.
class Types {
 public:
  Types()
      : view_(machine::pc().rom_view(
            start_type_ptr.seg, start_type_ptr.off,
            machine::kDiskEntryBytes * static_cast<std::size_t>(std::max<int>(num_types, 0)))) {}
  [[nodiscard]] bios_type_rec operator[](int n) const {
    const std::size_t at = machine::kDiskEntryBytes * static_cast<std::size_t>(n - 1);
    if (at + machine::kDiskEntryBytes > view_.size()) return read_type(type_ptr(n));
    return machine::decode_disk_entry(view_.subspan(at).first<machine::kDiskEntryBytes>());
  }

 private:
  std::span<const uint8_t> view_;
};

void choose(int n, FarPtr p, float cap) {
  besttypeptr = p;
  cat::bestlbas = cap;
  found_type = static_cast<uint8_t>(n);
}

// AT-bus drives translate any geometry: only the capacity counts, within the drive's class.
void search_at_bus(const cat::drive_rec& d) {
  const Types types;
  for (int n = 1; n <= num_types; ++n) {
    const bios_type_rec e = types[n];
    if (!offerable(e)) continue;
    const FarPtr p = type_ptr(n);
    float cap = capacity(e);
    cat::lbas = cap;
    if (d.xlate_class == 1 && e.spt != 17) cap = 0;
    if (d.xlate_class == 2 && (e.spt != 17 || e.heads != 8)) cap = 0;
    if (cap == cat::drivelbas) {
      choose(n, p, cap);
      return;
    }
    if (cap > cat::bestlbas && cap < cat::drivelbas) choose(n, p, cap);
  }
}

// Whether a pass accepts a type by its write precompensation, relative to the drive's.
bool accepts(int pass, const cat::drive_rec& d, const bios_type_rec& e) {
  const int16_t dwpc = d.wpc;
  if (dwpc >= 0) {
    if (pass == 1) return e.wpc == dwpc;
    if (pass == 2) return e.wpc >= 0 && e.wpc < dwpc;
    return true;
  }
  if (pass == 1) return e.wpc < 0 || static_cast<uint16_t>(e.wpc) >= d.cyls;
  return true;
}

// Drives that talk to the BIOS in their own geometry: a type must fit inside it, and a type
// whose precompensation suits the drive is preferred to one of equal capacity.
void search_geometry(const cat::drive_rec& d) {
  const int passes = d.wpc >= 0 ? 3 : 2;
  const Types types;
  for (int pass = 1; pass <= passes; ++pass) {
    for (int n = 1; n <= num_types; ++n) {
      const bios_type_rec e = types[n];
      if (!offerable(e)) continue;
      const FarPtr p = type_ptr(n);
      const float cap = capacity(e);
      cat::lbas = cap;
      const bool fits = e.heads <= d.heads && static_cast<uint16_t>(e.cyls) <= d.cyls &&
                        e.spt <= d.spt && cap > cat::bestlbas && cap <= cat::drivelbas;
      if (!fits || !accepts(pass, d, e)) continue;
      choose(n, p, cap);
      if (cap == cat::drivelbas) return;
    }
  }
}

// The best type's number blinks (bright cyan on blue; bright white on black), its geometry
// follows in bright white on blue or plain white on black.
constexpr shell::shade type_number_att = {0x9B, 0x8F};
constexpr shell::shade type_geometry_att = {0x1F, 0x07};

}  // namespace

TypeRule type_rule() {
  if (cat::scsi == 1) return TypeRule::scsi;
  if (cat::embxt == 1 && cat::ide != 1) return TypeRule::xt_bus;
  return TypeRule::search;
}

void best_type_search() {
  found_type = 0;
  cat::bestlbas = 0;
  if (cat::dtptr == nullptr) return;
  const cat::drive_rec d = *cat::dtptr;
  if (cat::ide == 1) {
    search_at_bus(d);
  } else {
    search_geometry(d);
  }
}

void findbesttype() {
  best_type_search();
  if (found_type == 0) {
    winlib::aprintf(shell::pick(shell::bright_text),
                    "           No Acceptable Drive Type Found!!                      ");
    cat::bestlbas = 0;
    return;
  }
  typeptr = besttypeptr;
  const bios_type_rec e = read_type(typeptr);
  cat::lbas = capacity(e);
  cat::meg = cat::megabytes(cat::lbas);
  winlib::aprintf(shell::pick(type_number_att), "%2d ", found_type);
  winlib::aprintf(shell::pick(type_geometry_att),
                  "%4d   %2d      %4d    %4d      %2d    %6.2f    %9.0f",
                  static_cast<uint16_t>(e.cyls), e.heads, e.wpc, e.lzone, e.spt,
                  static_cast<double>(cat::meg), static_cast<double>(cat::lbas));
}

}  // namespace gm::biostable
