// System probe, CMOS access, the installed-drive report, installation and restart, and the
// program image check.
#pragma once

#include <cstdint>

#include "biostable/biostable.h"
#include "machine/machine.h"
#include "machine/user_type.h"
#include "system/state.h"

namespace gm::system {

// Probe: what the system check finds out about the machine, without showing it.
struct Probe {
  machine::FarPtr table;  // the configuration table; null without the service
  uint8_t model = 0, submodel = 0;
  char class_text[40] = {};  // as the system check writes it: " AT computer detected"
  uint8_t at = 0;            // AT-class machine
  uint8_t ps2 = 0;           // an IBM PS/2 model
  bool dated = false;        // F000:FFF5 holds a date (its third character a '/')
  char date[9] = {};         // the 8 characters there, as a string
  bool upgrade = false;      // a BIOS from before 1982: an upgrade may be required
};
Probe probe();
void checkat();

// CMOS.
uint8_t cmos_read(uint8_t reg);
void cmos_write(uint8_t reg, uint8_t value);
void set_bios_chksum();
void setvector(uint8_t vector);

// Installed drives.
// Reads the drive types of CMOS into drivec and drived (a nibble of 15: the extended register).
void read_types();
// The parameter block the BIOS uses for drive 0 or 1: the one its vector points at.
biostable::bios_type_rec installed_entry(int drive);
void print_type_heading();
void drives_installed();
void type_drives_installed();

// Installation and restart.
// What an installation of a table type did.
enum class Installed : uint8_t {
  installed,      // read back as written and committed
  refused,        // a type the BIOS's family never offers: nothing was written
  not_read_back,  // the types read back otherwise: put back as they were
  not_kept,       // the commit failed: put back as they were
};
// Installs table type t (0: no drive) for drive 0 or 1 of the current machine's CMOS, its
// parameter vector set to the entry of t, and reads the types back (drivec, drived): when they
// match, the CMOS checksum is brought up to date and the CMOS committed
// (machine::Machine::commit_cmos); otherwise, or when the commit fails, the type registers and
// the vector are put back as they were.
Installed install(int drive, int t);
// Installs the BIOS's user type t for drive 0 or 1 with geometry g, its bytes at place in the
// layout of the BIOS's setup (the control byte as g holds it), as install installs a
// table type: read back, the checksum brought up to date and CMOS committed when all match,
// every byte put back as it was otherwise. The parameter vector is left to the next power-on
// check.
bool write_user_type(int drive, uint8_t t, const machine::UserTypePlace& place,
                     const biostable::bios_type_rec& g);
void set_drivec_type();
void set_drived_type();
void warning();
void write_type_warning();
[[noreturn]] void cold_boot();

// Program image check.
extern const uint16_t chksum;  // produced at build time from the catalogue
void checksum();
// Whether the first 45 x records bytes of table sum to expected.
bool image_intact(const uint8_t* table, int records, uint16_t expected);
// Returns when the table is intact; otherwise tells the user to get a new copy and ends the
// run. checksum() runs it on the built-in catalogue.
void check_image(const uint8_t* table, int records, uint16_t expected);
extern const char* const download_service;  // telephone number that ends the failure message

}  // namespace gm::system
