// BIOS families, and whether a type is a real type that the BIOS accepts.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/rom_text.h"
#include "biostable/state.h"

namespace gm::biostable {

namespace {

using machine::UserLayout;
using machine::UserTypePlace;
using machine::UserTypeSetup;

// Measured by booting the BIOSes with CMOS images of their own setup and of this program:
// - Award 4.50, 4.50G and 4.51G store their setup's "User" type as type 49, drive 0's geometry
//   at 26h-2Dh without a control byte; where drive 1's stands is not known. Their setup offers
//   types 1 to 46 and User; with type 47 in CMOS the power-on loads its defaults (the whole
//   setup is lost) and finds no disk.
// - AMI BIOSes keep their user type 47 at 1Bh-23h for drive 0, 24h-2Ch for drive 1.
// - Older Award BIOSes (4.20, the 286 BIOS) take 47 as a type of their table; where they keep
//   a user type is not known. Award versions that were not measured (4.51PG, 6.0) are taken
//   for these.
// A family whose user type is not known (type 0), and every other BIOS, get the power-on's
// rule for an unknown BIOS (machine/user_type.h).
constexpr BiosFamily kFamilies[] = {
    {"Award 4.50-4.51G",
     {"award modular bios v4.50", "award modular bios v4.51g"},
     UserTypeSetup{49, {UserTypePlace{0x26, UserLayout::without_control}, std::nullopt}},
     {47, 0},
     "1-46 and User",
     true},
    {"AMI",
     {"american megatrends", nullptr},
     UserTypeSetup{47,
                   {UserTypePlace{0x1B, UserLayout::with_control},
                    UserTypePlace{0x24, UserLayout::with_control}}},
     {0, 0},
     nullptr,
     true},
    {"Award (other than 4.50-4.51G)",
     {"award software", nullptr},
     UserTypeSetup{},
     {0, 0},
     nullptr,
     true},
    {"unknown", {nullptr, nullptr}, UserTypeSetup{}, {0, 0}, nullptr, false},
};

constexpr int kMaxCyls = 4096, kMaxHeads = 16, kMaxSpt = 63;

// Whether a drive can have this geometry.
bool real_geometry(unsigned cyls, unsigned heads, unsigned spt) {
  return cyls >= 1 && cyls <= kMaxCyls && heads >= 1 && heads <= kMaxHeads && spt >= 1 &&
         spt <= kMaxSpt;
}

std::string geometry_text(unsigned cyls, unsigned heads, unsigned spt) {
  char s[160];
  std::snprintf(s, sizeof s,
                "%u cylinders, %u heads, %u sectors per track (a drive has 1-%d cylinders, "
                "1-%d heads, 1-%d sectors per track)",
                cyls, heads, spt, kMaxCyls, kMaxHeads, kMaxSpt);
  return s;
}

std::string type_text(int n) { return "type " + std::to_string(n); }

}  // namespace

std::span<const BiosFamily> bios_families() { return kFamilies; }

const BiosFamily& bios_family() {
  return state.family_found != nullptr ? *state.family_found : recognise_bios_family();
}

const BiosFamily& recognise_bios_family() {
  std::vector<const char*> texts;
  for (const BiosFamily& f : kFamilies)
    for (const char* t : f.texts)
      if (t != nullptr) texts.push_back(t);
  const uint32_t held = texts_in_rom(texts);
  std::size_t bit = 0;
  state.family_found = &kFamilies[std::size(kFamilies) - 1];
  for (const BiosFamily& f : kFamilies) {
    bool found = false;
    for (const char* t : f.texts)
      if (t != nullptr) found = found || ((held >> bit++) & 1) != 0;
    if (found) {
      state.family_found = &f;
      break;
    }
  }
  return *state.family_found;
}

bool family_refuses(const BiosFamily& family, int n) {
  for (const uint8_t t : family.refused)
    if (t != 0 && t == n) return true;
  return false;
}

std::string type_refusal(int n) {
  if (n <= 0 || n > state.num_types || state.start_type_ptr.null()) return type_refusal(n, {});
  return type_refusal(n, read_type(type_ptr(n)));
}

std::string type_refusal(int n, const bios_type_rec& e) {
  if (n == 0) return {};
  const BiosFamily& family = bios_family();
  if (family.user.type != 0 && n == family.user.type)
    return type_text(n) + " is this BIOS's user type: its setup keeps the geometry in CMOS";
  if (family_refuses(family, n))
    return "this BIOS refuses " + type_text(n) + ": its setup offers " + family.offers;
  if (state.start_type_ptr.null()) return "no drive-type table was found in this BIOS";
  if (n < 0 || n > state.num_types)
    return "this BIOS's table has " + std::to_string(state.num_types) + " types (0 for no drive)";
  const auto cyls = static_cast<uint16_t>(e.cyls);
  if (cyls == 0 && e.heads == 0 && e.spt == 0)
    return type_text(n) + " is not a real type: its entry is empty";
  if (!real_geometry(cyls, e.heads, e.spt))
    return type_text(n) + " is not a real type: its entry holds " +
           geometry_text(cyls, e.heads, e.spt);
  if (!plausible(e))
    return type_text(n) + " is not a type of this table: the BIOS listing leaves its entry out";
  return {};
}

std::string user_type_refusal(int drive, const bios_type_rec& g) {
  const BiosFamily& family = bios_family();
  if (!family.known) {
    if (!find_custom_text()) return "this BIOS offers no user type (its text names none)";
    return "this BIOS is of no family known here (AMI, Award): where its setup keeps a user "
           "type is not known";
  }
  const std::string bios = "this " + std::string(family.name) + " BIOS";
  if (family.user.type == 0) return bios + ": where its setup keeps a user type is not known";
  if (!family.user.drive[drive & 1])
    return bios + ": where its setup keeps the user type of drive " + std::to_string(drive) +
           " is not known";
  const auto cyls = static_cast<uint16_t>(g.cyls);
  if (!real_geometry(cyls, g.heads, g.spt))
    return "no drive has " + geometry_text(cyls, g.heads, g.spt);
  return {};
}

}  // namespace gm::biostable
