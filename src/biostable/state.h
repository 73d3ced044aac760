// The BIOS table's globals: where the table is, the cursor of its walks, the best type and the
// user-definable type, one set per thread that runs the program.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace gm::biostable {

struct BiosFamily;

struct State {
  machine::FarPtr start_type_ptr;  // entry of type 1; null when not found
  int16_t num_types = 0;
  machine::FarPtr searchptr;
  machine::FarPtr typeptr;  // the entry being looked at (shared cursor)
  int32_t count = 0;        // running type number of a walk (shared scratch)
  uint8_t end = 0;          // stop flag of a walk (shared scratch)
  // Best-type selection.
  uint8_t found_type = 0;
  machine::FarPtr besttypeptr;
  int16_t foundcustom = 0;                   // user-definable type detection
  const BiosFamily* family_found = nullptr;  // recognised once per machine
  bool operator==(const State&) const = default;
};
extern thread_local constinit State state;

}  // namespace gm::biostable
