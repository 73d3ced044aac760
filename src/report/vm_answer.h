// The answer for an emulator's VM: the machine built from its BIOS files and CMOS file, the
// BIOS's type for each fixed disk's geometry, and the installation of those types into the
// CMOS file the emulator reads (or a new complete setup there), as text and JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "biostable/biostable.h"
#include "machine/frontend.h"
#include "report/install.h"
#include "report/json_out.h"
#include "report/report.h"
#include "system/system.h"
#include "vm/vm.h"

namespace gm::report {

// The version of the JSON of vm; the README documents it.
inline constexpr int kVmJsonVersion = 1;

enum class VmAction : uint8_t {
  report,   // read only
  install,  // the drives' types into the CMOS file, which must hold a valid setup
  setup,    // a new complete setup with the drives' types, where the file holds none
};

struct VmRequest {
  int drive = -1;  // the BIOS's fixed disk 0 or 1 only; -1: every drive
  VmAction action = VmAction::report;
};

// How the type that an installation takes was chosen.
enum class TypeChoice : uint8_t {
  none,   // nothing to install: no geometry, or no type of this BIOS carries the drive
  exact,  // a table type of exactly the drive's cylinders, heads and sectors per track
  user,   // no table type fits exactly: the BIOS's user type with the drive's geometry
  best,   // no exact type and no user type: the best table type of the search
};

// One fixed disk of the VM, and its type on this BIOS.
struct VmDrive {
  vm::Drive drive;
  // The BIOS's fixed disk 0 or 1 (the first two disks of an MFM/RLL, ESDI or IDE controller);
  // -1 when the BIOS does not serve it, not_served says why.
  int bios_drive = -1;
  std::string not_served;
  bool typed = false;  // its type was looked for (the BIOS read, the drive asked about)
  int exact = 0;       // the table type of the drive's geometry (0: none)
  int best = 0;        // the best table type of the search (0: none acceptable)
  biostable::bios_type_rec best_entry{};
  int user = 0;              // the BIOS's user type, where it can carry this drive (0: none)
  std::string user_refusal;  // why there is no user type for it
  TypeChoice choice = TypeChoice::none;
  std::optional<Installation> installation;  // what --install installs
  std::string refusal;  // why there is nothing to install, or why the BIOS refuses it
  // What the emulator will make of the chosen type with this disk (its image's partitions, an
  // emulator that wants the heads and sectors of the image), one line each.
  std::vector<std::string> notes;
};

struct VmAnswer {
  vm::Vm vm;
  bool analysed = false;  // the BIOS files were read and the machine built
  system::Probe probe;
  biostable::TableSearch search = biostable::TableSearch::not_found;
  machine::FarPtr table;
  int num_types = 0;
  std::string family;  // the BIOS family's name, empty for one of no known family
  // The setup the CMOS file holds (read only when it holds a valid one): its drive types.
  std::optional<CmosDrive> cmos_drives[2];
  std::vector<VmDrive> drives;
  std::vector<std::string> done;  // what was written, one line each
  // A refusal (status 2) or a failure (status 1), one line; empty and 0 when done.
  std::string error;
  int status = 0;
};

// The fixed disks of vm, each with its BIOS drive number.
std::vector<VmDrive> bios_drives(const vm::Vm& vm);

// Builds the VM's machine over front, finds each drive's type and, as request asks, installs
// them or writes a new setup first. Every refusal comes before anything is written.
VmAnswer answer_vm(vm::Vm vm, const VmRequest& request, machine::FrontEnd& front);

// The answer for people, and for programs (one JSON object, without a line end).
std::string vm_text(const VmAnswer& a);
std::string vm_json(const VmAnswer& a);

}  // namespace gm::report
