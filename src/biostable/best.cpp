// Choosing the standard BIOS type that carries a catalogue drive best.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "services/look.h"
#include "services/services.h"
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
// real type, and the type listing does not show it either. So are the types that the BIOS's
// family refuses: one of them in CMOS makes that BIOS load its setup's defaults.
bool offerable(const bios_type_rec& e, int n, const BiosFamily& family) {
  return e.heads != 0 && plausible(e) && !family_refuses(family, n);
}

// An offerable type of the table, decoded once for all the passes of a search.
struct Offer {
  int n;
  uint16_t cyls;
  uint8_t heads, spt;
  int16_t wpc;
  float cap;
};

// The offerable types 1 to num_types in order, read as one block of ROM when the machine has a
// view of the table.
std::vector<Offer> read_offers() {
  std::vector<Offer> out;
  if (num_types <= 0) return out;
  const std::span<const uint8_t> view =
      machine::pc().rom_view(start_type_ptr.seg, start_type_ptr.off,
                             machine::kDiskEntryBytes * static_cast<std::size_t>(num_types));
  out.reserve(static_cast<std::size_t>(num_types));
  const BiosFamily& family = bios_family();
  for (int n = 1; n <= num_types; ++n) {
    const std::size_t at = machine::kDiskEntryBytes * static_cast<std::size_t>(n - 1);
    const bios_type_rec e =
        at + machine::kDiskEntryBytes <= view.size()
            ? machine::decode_disk_entry(view.subspan(at).first<machine::kDiskEntryBytes>())
            : read_type(type_ptr(n));
    if (offerable(e, n, family))
      out.push_back({n, static_cast<uint16_t>(e.cyls), e.heads, e.spt, e.wpc, capacity(e)});
  }
  return out;
}

}  // namespace

struct TableKept::Types {
  std::vector<Offer> offers;
};

namespace {

GM_STATE(const TableKept::Types*) kept = nullptr;

// The offerable types as kept, or read now into read.
const std::vector<Offer>& offers(std::vector<Offer>& read) {
  if (kept != nullptr) return kept->offers;
  read = read_offers();
  return read;
}

// A choice; best mirrors bestlbas for the search's comparisons.
void choose(const Offer& o, float cap, float& best) {
  besttypeptr = type_ptr(o.n);
  cat::bestlbas = cap;
  best = cap;
  found_type = static_cast<uint8_t>(o.n);
}

// AT-bus drives translate any geometry: only the capacity counts, within the drive's class.
// lbas is left at the capacity of the last type looked at.
void search_at_bus(const cat::drive_rec& d) {
  const float drive = cat::drivelbas;
  float best = cat::bestlbas;
  std::vector<Offer> read;
  for (const Offer& o : offers(read)) {
    cat::lbas = o.cap;
    float cap = o.cap;
    if (d.xlate_class == 1 && o.spt != 17) cap = 0;
    if (d.xlate_class == 2 && (o.spt != 17 || o.heads != 8)) cap = 0;
    if (cap == drive) {
      choose(o, cap, best);
      return;
    }
    if (cap > best && cap < drive) choose(o, cap, best);
  }
}

// Whether a pass accepts a type by its write precompensation, relative to the drive's.
bool accepts(int pass, const cat::drive_rec& d, int16_t wpc) {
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
void search_geometry(const cat::drive_rec& d) {
  const int passes = d.wpc >= 0 ? 3 : 2;
  const float drive = cat::drivelbas;
  float best = cat::bestlbas;
  std::vector<Offer> read;
  const std::vector<Offer>& types = offers(read);
  for (int pass = 1; pass <= passes; ++pass) {
    for (const Offer& o : types) {
      cat::lbas = o.cap;
      const bool fits = o.heads <= d.heads && o.cyls <= d.cyls && o.spt <= d.spt && o.cap > best &&
                        o.cap <= drive;
      if (!fits || !accepts(pass, d, o.wpc)) continue;
      choose(o, o.cap, best);
      if (o.cap == drive) return;
    }
  }
}

// The best type's number blinks (bright cyan on blue; bright white on black), its geometry
// follows in bright white on blue or plain white on black.
constexpr shell::shade type_number_att = {0x9B, 0x8F};
constexpr shell::shade type_geometry_att = {0x1F, 0x07};

}  // namespace

TableKept::TableKept() : types_(std::make_unique<Types>(Types{read_offers()})), before_(kept) {
  kept = types_.get();
}

TableKept::~TableKept() { kept = before_; }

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
