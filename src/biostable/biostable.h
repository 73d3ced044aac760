// The BIOS fixed-disk parameter table: locating and walking it, choosing the best type for a
// catalogue model, and guessing whether the BIOS offers a user-definable type.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "biostable/state.h"
#include "catalogue/catalogue.h"
#include "machine/disk_entry.h"
#include "machine/machine.h"
#include "machine/user_type.h"

namespace gm::biostable {

// One 16-byte entry of the fixed-disk parameter table, read field by field from ROM.
// One entry of the table (the PC/AT layout).
using bios_type_rec = machine::DiskEntry;
// Reads the entry at p through the current machine.
bios_type_rec read_type(machine::FarPtr p);
// The entry of type n (from 1): 16 bytes per type on from type 1, in the same segment.
machine::FarPtr type_ptr(int n);

// Where the table was found: from the 306/4/17 entry of type 1, from a 615/4/17 entry in its
// place, or not at all.
enum class TableSearch : uint8_t { not_found, type1, fallback };
// Locates the table (start_type_ptr, searchptr) without a word on the screen.
TableSearch locate_table();
// Locates it as the system check does, with the messages of the 615/4/17 search.
void seektypes();
void counttypes();
inline bool plausible(const bios_type_rec& e) {
  return e.heads < 100 && e.cyls >= 0 && e.lzone >= 0 && e.control <= 0x20;
}
inline bool ends_table(const bios_type_rec& e) {
  if (e.control > 0x20) return true;
  return e.cyls == 0 && (e.control > 0 || e.heads > 0 || e.spt > 0 || e.lzone > 0);
}
// The walk of the BIOS type listing: every entry from type 1 on, numbered by its position (so
// always the BIOS's own number), with typeptr at it, until the entry the table ends after
// (last: the next entry would not lie wholly inside the segment, or it closes the table). visit
// returns false to stop early. A listing shows the plausible entries.
void walk_listing(const std::function<bool(int n, const bios_type_rec& e, bool last)>& visit);

// Best-type selection.
void findbesttype();
// The search of findbesttype without its result line: for the current record (dtptr, the
// decode flags and drivelbas), sets found_type, besttypeptr and bestlbas.
void best_type_search();
// A type of the table that a search may offer (not empty, plausible, not refused by the BIOS's
// family), decoded once for all the searches over the table.
struct TableType {
  int n;
  uint16_t cyls;
  uint8_t heads, spt;
  int16_t wpc;
  float cap;  // total sectors
};
// The table as the searches read it: its offerable types, in order of number.
struct TypeTable {
  std::vector<TableType> types;
};
// The table of the current machine (located and counted), with its family's refusals.
TypeTable read_type_table();
// A drive as the search sees it.
struct DriveGeometry {
  uint16_t cyls = 0;
  uint8_t heads = 0, spt = 0;
  int16_t wpc = -1;         // -1: none
  uint8_t xlate_class = 0;  // of an AT-bus drive: 1 only 17 sectors, 2 also only 8 heads
  bool at_bus = false;      // it translates any geometry: only the capacity counts
  float sectors = 0;        // its total sectors
};
// The drive of catalogue row r, decoded as AT-bus or not.
DriveGeometry drive_geometry(const catalogue::drive_rec& r, bool at_bus);
// The answer of a search: the best type (0: none acceptable) and its capacity, and the capacity
// of the last type the search looked at (none when the table offers no type).
struct BestType {
  int type = 0;
  float sectors = 0;
  std::optional<float> last_looked;
};
BestType best_type(const TypeTable& table, const DriveGeometry& drive);
// Which answer the browser gives a decoded model: SCSI drives are set to type 0, drives for
// the XT bus only get none, all others the best type the search finds.
enum class TypeRule : uint8_t { search, scsi, xt_bus };
TypeRule type_rule(const catalogue::Decoded& d);
// The same for the decode flags.
TypeRule type_rule();
// User-definable type detection.
void findcustom();
// Where the text that findcustom looks for first stands in the ROM: the lowest offset of F000
// that starts one of its words, the word, and the ROM's own characters of it.
struct CustomText {
  machine::FarPtr where;
  const char* word = nullptr;
  char text[21] = {};
};
std::optional<CustomText> find_custom_text();
int searchbios(const char* w1, const char* w2, const char* w3, const char* w4);

// BIOS families: what the program knows of a BIOS's setup beyond its table. A BIOS is of the
// first family of bios_families() whose texts its ROM holds (read as findcustom reads the ROM);
// the last family, recognised by no text, stands for every other BIOS.
struct BiosFamily {
  const char* name;             // as refusals name it: "Award 4.50-4.51G"
  const char* texts[2];         // what it is recognised by (null: no more)
  machine::UserTypeSetup user;  // its user type; type 0: not known
  uint8_t refused[2];           // table types its setup refuses (0: no more)
  const char* offers;           // what its setup offers instead of them: "1-46 and User"
  bool known;                   // false for the last family only
};
std::span<const BiosFamily> bios_families();
// The family of the current machine's BIOS, recognised at the first call of a run (state).
const BiosFamily& bios_family();
// The same, recognised afresh: for a machine that has just been installed as the current one
// without the program state's reset.
const BiosFamily& recognise_bios_family();
// Why type n (by number, 0 for no drive) is not a real type that the current machine's BIOS
// accepts, as one line; empty when it is one, and for type 0. Not real: the family's user type
// (its geometry is kept in CMOS, not in the table), a type the family refuses, no table or a
// number beyond it, an entry that is empty (no cylinders, no heads or no sectors), beyond what
// a drive can have (more than 4096 cylinders, 16 heads or 63 sectors a track), or that the
// listing leaves out. The table must be located and counted (locate_table, counttypes).
std::string type_refusal(int n);
// The same for type n whose entry, as the table holds it, is e (read already: a walk).
std::string type_refusal(int n, const bios_type_rec& e);
// Whether the family refuses table type n (a type that its setup never offers).
bool family_refuses(const BiosFamily& family, int n);
// Why the current machine's BIOS cannot be given its user type with geometry g for drive 0 or
// 1, as one line; empty when it can (bios_family().user says where its bytes go).
std::string user_type_refusal(int drive, const bios_type_rec& g);

}  // namespace gm::biostable
