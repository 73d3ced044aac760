/*
 * Adds the table's bytes one by one into a 16-bit sum that wraps at 65536.
 */
#include "catalogue/catalogue.h"

namespace gm::catalogue {

uint16_t catalogue_sum(const uint8_t* table, int records) {
  uint16_t sum = 0;
  const long bytes = 45L * records;
  for (long i = 0; i < bytes; ++i) sum = static_cast<uint16_t>(sum + table[i]);
  return sum;
}

}  // namespace gm::catalogue
