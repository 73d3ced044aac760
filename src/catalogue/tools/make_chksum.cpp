// Build step: writes the source file that holds the expected sum of the drive catalogue,
// computed from the catalogue rows this program is built with.
#include <cstdio>

#include "catalogue/catalogue.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  const auto* table = reinterpret_cast<const uint8_t*>(gm::catalogue::drivetype);
  const unsigned sum = gm::catalogue::catalogue_sum(table, gm::catalogue::numdrives);
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated from the drive catalogue when the program is built.\n"
               "#include \"system/system.h\"\n\n"
               "const uint16_t gm::system::chksum = %u;\n",
               sum);
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
