// Installing a drive type into the current machine's CMOS as the installation dialog does: a
// table type, or the BIOS's user type with its geometry, refused before anything is written
// when the BIOS would not accept it.
#pragma once

#include <optional>
#include <string>

#include "biostable/biostable.h"

namespace gm::report {

struct Installation {
  int drive = 0;  // 0 or 1
  int type = 0;   // a table type (0: no drive); unused for a user type
  // The user type's geometry: set, the BIOS's user type is installed with it.
  std::optional<biostable::bios_type_rec> user;
};

// A user type's geometry as its bytes hold it: the landing zone the cylinders when lzone is
// -1, the control byte's "more than 8 heads".
biostable::bios_type_rec user_type_entry(unsigned cyls, unsigned heads, unsigned spt, int wpc,
                                         int lzone);

// Why the current machine refuses the installation, one line; empty when it takes it. As the
// dialog: PS/2 models refused; the table located; a table type must be a real one, a user type
// one that the BIOS's family is known to keep.
std::string installation_refusal(const Installation& i);

// Installs it (read back, checksum, commit) and returns the line that says so ("New type
// installed: drive 0 type 8"); nullopt when the read-back did not match or the commit failed
// (the machine's CMOS failure() says why), and then CMOS is as it was.
std::optional<std::string> install(const Installation& i);

}  // namespace gm::report
