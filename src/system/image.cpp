// The check that the drive catalogue carried in the program arrived undamaged.
#include <cstdint>

#include "catalogue/catalogue.h"
#include "system/system.h"

namespace gm::system {

using machine::pc;

// Where a new copy of the program can be had.
const char* const download_service = "(408) 555-0142";

bool image_intact(const uint8_t* table, int records, uint16_t expected) {
  return catalogue::catalogue_sum(table, records) == expected;
}

void check_image(const uint8_t* table, int records, uint16_t expected) {
  if (image_intact(table, records, expected)) return;
  machine::Machine& m = pc();
  m.con_clrscr();
  m.con_gotoxy(10, 12);
  m.std_write("Corrupted Exe File!! please download a new copy...");
  m.std_write(" ");
  m.std_write(download_service);
  m.terminate(1);
}

void checksum() {
  check_image(reinterpret_cast<const uint8_t*>(catalogue::drivetype), catalogue::numdrives, chksum);
}

}  // namespace gm::system
