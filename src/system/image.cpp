// The check that the drive catalogue carried in the program arrived undamaged.
#include <cstdint>

#include "catalogue/catalogue.h"
#include "system/system.h"

namespace gm::system {

using machine::pc;

// Where a new copy of the program can be had.
const char* const download_service = "(408) 555-0142";

bool image_intact(const uint8_t* table, int records, uint16_t expected) {
  return catalogue_sum(table, records) == expected;
}

void checksum() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(catalogue::drivetype);
  if (image_intact(bytes, catalogue::numdrives, chksum)) return;
  machine::Machine& m = pc();
  m.con_clrscr();
  m.con_gotoxy(10, 12);
  m.std_write("Corrupted Exe File!! please download a new copy...");
  m.std_write(" ");
  m.std_write(download_service);
  m.terminate(1);
}

}  // namespace gm::system
