// The BIOS fixed-disk parameter table: locating and walking it, choosing the best type for a
// catalogue model, and guessing whether the BIOS offers a user-definable type.
#pragma once

#include <cstdint>

#include "machine/disk_entry.h"
#include "machine/machine.h"

namespace gm::biostable {

// One 16-byte entry of the fixed-disk parameter table, read field by field from ROM.
// One entry of the table (the PC/AT layout).
using bios_type_rec = machine::DiskEntry;
// Reads the entry at p through the current machine.
bios_type_rec read_type(machine::FarPtr p);
// The entry of type n (from 1): 16 bytes per type on from type 1, in the same segment.
machine::FarPtr type_ptr(int n);

extern machine::FarPtr start_type_ptr;  // entry of type 1; null when not found
extern int16_t num_types;
extern machine::FarPtr searchptr;
extern machine::FarPtr typeptr;  // the entry being looked at (shared cursor)
extern int32_t count;            // running type number of a walk (shared scratch)
extern uint8_t end;              // stop flag of a walk (shared scratch)

void seektypes();
void counttypes();
bool plausible(const bios_type_rec& e);
bool ends_table(const bios_type_rec& e);

// Best-type selection.
extern uint8_t found_type;
extern machine::FarPtr besttypeptr;
void findbesttype();

// User-definable type detection.
extern int16_t foundcustom;
void findcustom();
int searchbios(const char* w1, const char* w2, const char* w3, const char* w4);

}  // namespace gm::biostable
