// MAME: a folder with its nvram/ (and, where the user keeps them there, roms/); the machine is
// told by the nvram folder's name (running_machine::nvram_filename) or named by the caller,
// and the disk is given on MAME's command line.
#include "vm/files.h"
#include "vm/machines.h"
#include "vm/readers.h"

namespace gm::vm {
namespace {

struct Choice {
  const MachineEntry* machine = nullptr;
  std::size_t bios = 0;  // index into machine->bioses
};

// The nvram folder of a driver's BIOS: the driver's name, "_<n>" added for BIOS n when it is
// not the default (the first).
std::string nvram_dir(const Choice& c) {
  const std::string name(c.machine->name);
  return c.bios == 0 ? name : name + "_" + std::to_string(c.bios);
}

// The driver and BIOS named "driver", "driver_<n>" (as nvram/ names them) or "driver:bios"
// (as -bios names them).
std::optional<Choice> named(std::string_view name) {
  for (const MachineEntry& m : machines_of(Emulator::Mame)) {
    for (std::size_t i = 0; i < m.bioses.size(); ++i) {
      const Choice c{&m, i};
      if (name == nvram_dir(c) ||
          name == std::string(m.name) + ":" + std::string(m.bioses[i].name)) {
        return c;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

ReadResult read_mame(const std::string& folder, const ReadOptions& o) {
  Vm vm;
  vm.emulator = Emulator::Mame;
  vm.config = folder + "/nvram";
  std::optional<Choice> choice;
  if (!o.machine.empty()) {
    choice = named(o.machine);
    if (!choice) {
      return {std::nullopt, o.machine + ": not among the MAME machines known here (" +
                                machine_names(Emulator::Mame) + ")"};
    }
  } else {
    std::vector<Choice> found;
    for (const MachineEntry& m : machines_of(Emulator::Mame)) {
      for (std::size_t i = 0; i < m.bioses.size(); ++i) {
        if (is_dir(vm.config + "/" + nvram_dir({&m, i}))) found.push_back({&m, i});
      }
    }
    if (found.size() == 1) choice = found[0];
    if (found.empty()) {
      vm.missing.push_back(vm.config + "/<driver>: no folder of a known machine (" +
                           machine_names(Emulator::Mame) + "): name the machine");
    } else if (found.size() > 1) {
      std::string names;
      for (const Choice& c : found) names += (names.empty() ? "" : ", ") + nvram_dir(c);
      vm.missing.push_back(vm.config + " holds the folders of several machines (" + names +
                           "): name the machine");
    }
  }
  if (choice) {
    const MachineEntry& m = *choice->machine;
    vm.machine = std::string(m.name);
    vm.bios = std::string(m.bioses[choice->bios].name);
    const std::string roms = o.roms.empty() ? folder + "/roms" : o.roms;
    std::vector<std::string> dirs{roms + "/" + std::string(m.name)};
    if (!m.parent.empty()) dirs.push_back(roms + "/" + std::string(m.parent));
    find_bios_files(dirs, bios_file_list(m.bioses[choice->bios]), "the BIOS of " + vm.machine, vm);
    if (vm.bios_files.empty() && is_file(roms + "/" + std::string(m.name) + ".zip")) {
      vm.warnings.push_back(roms + "/" + std::string(m.name) +
                            ".zip holds the BIOS files: unpack it into a folder of that name");
    }
    vm.cmos = cmos_file_at(folder + "/" + cmos_file_name(m, vm.bios, ""), m.cmos_size, m.fill);
    if (vm.cmos.exists && vm.cmos.file_size < vm.cmos.size) {
      vm.warnings.push_back(vm.cmos.path + " has " + std::to_string(vm.cmos.file_size) +
                            " bytes: MAME reads exactly 64, ignores a shorter file and starts "
                            "the clock from zeros");
    }
    vm.setup = machine_setup(m);
  }
  Drive d;
  d.name = "hdd";
  d.controller = Controller::Ide;  // at_state::ibm5170: isa4 "ide"
  d.controller_key = "ide";
  if (o.disk_image.empty()) {
    vm.missing.push_back("the disk image (MAME is given it on its command line: --disk-image)");
  } else {
    d.image = o.disk_image;
    if (!is_file(d.image)) vm.missing.push_back("the disk image " + d.image + " (--disk-image)");
    const std::optional<Geometry> g =
        o.image_geometry && is_file(d.image) ? o.image_geometry(d.image) : std::nullopt;
    if (g) {
      d.geometry = *g;
    } else {
      vm.missing.push_back("the geometry of " + d.image +
                           ": MAME takes it from the image (a CHD's metadata)");
    }
    vm.drives.push_back(std::move(d));
  }
  finish(vm);
  return {std::move(vm), {}};
}

}  // namespace gm::vm
