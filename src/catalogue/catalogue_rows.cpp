// The drive catalogue: every Quorvex model variant the program knows, in the order the
// browser and the listing show them. Rows known only by their Brenmoor number come last.
#include "catalogue/row.h"

namespace gm::catalogue {

using rows::pack;

// clang-format off
constinit const drive_rec drivetype[max_drives] = {
  pack({.model = "2025", .cyls = 615, .heads = 4, .wpc = 300, .lzone = 615, .spt = 17}),
  pack({.model = "3120a", .cyls = 1053, .heads = 4, .lzone = 1053, .spt = 48, .zbr = true, .ccyls = 776, .cheads = 16, .cspt = 16, .q2 = true}),
  pack({.model = "3120n", .cyls = 1053, .heads = 4, .lzone = 1053, .spt = 48, .zbr = true, .q2 = true}),
};
// clang-format on

const int16_t numdrives = 3;

}  // namespace gm::catalogue
