// 86Box: the VM folder holds 86box.cfg, its nvr/ folder and, where the user keeps them there,
// its roms/. Keys and defaults as src/config.c reads them.
#include <algorithm>
#include <cstdio>

#include "vm/files.h"
#include "vm/machines.h"
#include "vm/readers.h"

namespace gm::vm {
namespace {

// The ROM search order: --rompath (here --roms), the VM's roms/, the program's, then the data
// folders (src/86box.c pc_init, plat_init_rom_paths in src/unix/sdl_plat_unix.c and
// src/qt/qt_platform.cpp): $XDG_DATA_HOME/86Box/roms or ~/.local/share/86Box/roms, then
// 86Box/roms in each of $XDG_DATA_DIRS, or /usr/local/share and /usr/share.
std::vector<std::string> rom_dirs(const std::string& vm_dir, const ReadOptions& o) {
  std::vector<std::string> dirs;
  if (!o.roms.empty()) dirs.push_back(o.roms);
  // Added without a condition, so the list is never empty.
  dirs.push_back(vm_dir + "/roms");
  if (!o.program_dir.empty()) dirs.push_back(o.program_dir + "/roms");
  // A given XDG data folder replaces the one under the home folder rather than adding to it; with
  // neither, no user folder is searched.
  if (o.xdg_data_home) {
    dirs.push_back(*o.xdg_data_home + "/86Box/roms");
  } else if (o.home) {
    dirs.push_back(*o.home + "/.local/share/86Box/roms");
  }
  if (o.xdg_data_dirs) {
    std::string_view rest = *o.xdg_data_dirs;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view d = rest.substr(0, colon);
      // Empty entries are skipped, as they would otherwise name /86Box/roms at the root: "/a::/b"
      // gives /a/86Box/roms and /b/86Box/roms.
      if (!d.empty()) dirs.push_back(std::string(d) + "/86Box/roms");
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  } else {
    dirs.push_back("/usr/local/share/86Box/roms");
    dirs.push_back("/usr/share/86Box/roms");
  }
  return dirs;
}

// An image path as load_image_file (src/config.c) resolves it against the VM folder.
std::string image_path(std::string p, const std::string& vm_dir, const ReadOptions& o) {
  if (p.rfind("wp://", 0) == 0) p.erase(0, 5);
  if (p.rfind("<exe_path>/", 0) == 0) return resolve(o.program_dir, p.substr(11));
  // The longer prefix is tested first, because "../" matches these paths too and would climb only
  // one folder.
  if (p.rfind("../../", 0) == 0) return resolve(parent_of(parent_of(vm_dir)), p.substr(6));
  if (p.rfind("../", 0) == 0) return resolve(parent_of(vm_dir), p.substr(3));
  return resolve(vm_dir, p);
}

// One row ties a bus name of the configuration to a Controller and its limits. read_drive looks
// rows up by name, box86_bus by controller.
struct Bus {
  std::string_view name;
  Controller controller;
  Geometry max;  // what load_hard_disks cuts the configuration's geometry down to
};
// Limits are in the order cylinders, heads, sectors. Each controller has one row, which keeps the
// lookup by controller unambiguous.
constexpr Bus kBuses[] = {
    {"mfm", Controller::Mfm, {2047, 15, 26}},       {"xta", Controller::Xta, {1023, 16, 63}},
    {"esdi", Controller::Esdi, {266305, 16, 99}},   {"ide", Controller::Ide, {266305, 255, 255}},
    {"scsi", Controller::Scsi, {266305, 255, 255}},
};

void read_drive(const IniSections& ini, const std::string& nn, const std::string& vm_dir,
                const ReadOptions& o, Vm& vm) {
  const std::string key = "hdd_" + nn + "_parameters";
  // The text runs sectors, heads, cylinders, the reverse of Geometry's order: "17, 4, 615, 300,
  // mfm" is 615 cylinders, 4 heads, 17 sectors, with write precompensation 300.
  const std::string params = ini_value(ini, "Hard disks", key).value_or("");
  unsigned spt = 0, hpc = 0, tracks = 0;
  int wp = 0;
  char bus_name[16] = "";
  // %15s leaves room for the terminator in bus_name's 16 bytes. Anything short of all five fields
  // is reported and adds no drive.
  if (std::sscanf(params.c_str(), "%u, %u, %u, %i, %15s", &spt, &hpc, &tracks, &wp, bus_name) !=
      5) {
    vm.missing.push_back("[Hard disks] " + key + " = spt, heads, cylinders, wpc, bus: \"" + params +
                         "\" is not that");
    return;
  }
  const auto bus = std::find_if(std::begin(kBuses), std::end(kBuses),
                                [&](const Bus& b) { return b.name == bus_name; });
  if (bus == std::end(kBuses)) return;  // "none", or a CD-ROM's ATAPI: no fixed disk
  Drive d;
  d.name = "hdd_" + nn;
  d.controller = bus->controller;
  d.controller_key = ini_value(ini, "Storage controllers", "hdc_1").value_or("");
  d.write_precomp = wp;
  // Each figure is cut on its own: an mfm disk given as 1024/16/63 becomes 1024/15/26, and the
  // comparison below then sees the difference and warns.
  d.geometry = {std::min(tracks, bus->max.cylinders), std::min(hpc, bus->max.heads),
                std::min(spt, bus->max.sectors)};
  if (d.geometry != Geometry{tracks, hpc, spt}) {
    vm.warnings.push_back(
        "[Hard disks] " + key + " gives " + std::to_string(tracks) + "/" + std::to_string(hpc) +
        "/" + std::to_string(spt) + ": 86Box cuts a " + std::string(bus_name) + " disk down to " +
        std::to_string(d.geometry.cylinders) + "/" + std::to_string(d.geometry.heads) + "/" +
        std::to_string(d.geometry.sectors));
  }
  const std::string fn = ini_value(ini, "Hard disks", "hdd_" + nn + "_fn").value_or("");
  // A drive without an image, or whose image is not there, is reported but still added below.
  if (fn.empty()) {
    vm.missing.push_back("[Hard disks] hdd_" + nn + "_fn (the disk image of hdd_" + nn + ")");
  } else {
    d.image = image_path(fn, vm_dir, o);
    if (!is_file(d.image))
      vm.missing.push_back("the disk image " + d.image + " (hdd_" + nn + "_fn)");
  }
  vm.drives.push_back(std::move(d));
}

// The CMOS diskette type of an 86Box drive type (src/floppy/fdd.c drive_types[]).
std::optional<machine::DisketteType> diskette(std::string_view t) {
  using machine::DisketteType;
  if (t == "none") return DisketteType::None;
  if (t == "525_1dd" || t == "525_2dd") return DisketteType::K360;
  // The high-density names are matched by their beginning, so variants with a suffix count too,
  // while the double-density names above must match exactly. 35_2ed shares M1440.
  if (t.rfind("525_2hd", 0) == 0) return DisketteType::M1200;
  if (t == "35_1dd" || t == "35_2dd") return DisketteType::K720;
  if (t.rfind("35_2hd", 0) == 0 || t.rfind("35_2ed", 0) == 0) return DisketteType::M1440;
  return std::nullopt;
}

// Changes only what the configuration states, on top of what vm.setup already holds; the diskettes
// are the exception, having a default of their own.
void read_setup(const IniSections& ini, bool remaps_top, Vm& vm) {
  if (auto mem = ini_value(ini, "Machine", "mem_size")) {
    // mem_size is passed on as KiB, without conversion.
    if (auto kib = parse_number(*mem))
      split_memory(static_cast<unsigned>(*kib), remaps_top, vm.setup);
  }
  const char* keys[] = {"fdd_01_type", "fdd_02_type"};
  machine::DisketteType* drives[] = {&vm.setup.drive_a, &vm.setup.drive_b};
  for (int i = 0; i < 2; ++i) {
    // An absent key counts as 525_2dd, so a configuration that names no diskette drives gets two
    // K360 drives.
    const std::string t = ini_value(ini, "Floppy and CD-ROM drives", keys[i]).value_or("525_2dd");
    if (auto d = diskette(t)) {
      *drives[i] = *d;
    } else {
      vm.warnings.push_back(std::string("[Floppy and CD-ROM drives] ") + keys[i] + " = " + t +
                            " has no AT CMOS diskette type: give the diskettes for a new setup");
    }
  }
  if (auto card = ini_value(ini, "Video", "gfxcard")) vm.setup.display = display_of(*card);
}

}  // namespace

// The reverse of read_drive's lookup; a controller without a row in kBuses gives "ide".
std::string_view box86_bus(Controller c) {
  const auto bus = std::find_if(std::begin(kBuses), std::end(kBuses),
                                [c](const Bus& b) { return b.controller == c; });
  return bus == std::end(kBuses) ? "ide" : bus->name;
}

// Fails only when the configuration cannot be read. An absent or unknown machine is noted in
// vm.missing, and the memory, diskettes, display and hard disks are still read.
ReadResult read_86box(const std::string& config, const ReadOptions& o) {
  std::string error;
  const std::optional<std::string> text = read_text(config, error);
  if (!text) return {std::nullopt, error};
  const IniSections ini = parse_ini(*text);
  Vm vm;
  vm.emulator = Emulator::Box86;
  vm.config = config;
  const std::string dir = parent_of(config);
  const std::optional<std::string> name = ini_value(ini, "Machine", "machine");
  // Null both for an absent name and for an unknown one, so the BIOS and CMOS steps below run only
  // for a machine in the table.
  const MachineEntry* m = name ? find_machine(Emulator::Box86, *name) : nullptr;
  if (!name) {
    vm.missing.push_back(config + ": [Machine] machine = (which machine the VM is)");
  } else {
    vm.machine = *name;
    if (m == nullptr) vm.missing.push_back(unknown_machine(Emulator::Box86, *name));
  }
  if (m != nullptr) {
    const BiosChoice* bios = &m->bioses[0];
    // A machine without a section offers no choice: its first BIOS is used and vm.bios stays
    // empty. With a section, an absent key also means the first one.
    if (!m->section.empty()) {
      const std::string chosen =
          ini_value(ini, m->section, "bios").value_or(std::string(bios->name));
      vm.bios = chosen;
      bios = find_bios(*m, chosen);
      if (bios == nullptr) {
        std::string line(1, '[');
        line.append(m->section).append("] bios = ").append(chosen);
        vm.missing.push_back(line + ": not a BIOS of " + vm.machine + " (" + bios_names(*m) + ")");
      }
    }
    // An unknown BIOS name skips only the search for ROM files; the CMOS file is still looked up.
    if (bios != nullptr) {
      find_bios_files(rom_dirs(dir, o), bios_file_list(*bios), "the BIOS of " + vm.machine, vm);
    }
    // The file name can depend on the chosen BIOS, so vm.bios has to be set before this.
    vm.cmos = cmos_file_at(dir + "/" + cmos_file_name(*m, vm.bios, ""), m->cmos_size, m->fill);
    if (vm.cmos.exists && vm.cmos.file_size < vm.cmos.size) {
      vm.warnings.push_back(vm.cmos.path + " has " + std::to_string(vm.cmos.file_size) +
                            " bytes, fewer than the " + std::to_string(vm.cmos.size) +
                            " 86Box reads for " + vm.machine +
                            ": 86Box ignores it and starts from its defaults");
    } else if (vm.cmos.exists && vm.cmos.file_size > vm.cmos.size) {
      vm.warnings.push_back(vm.cmos.path + " has " + std::to_string(vm.cmos.file_size) +
                            " bytes: 86Box reads only the first " + std::to_string(vm.cmos.size) +
                            " for " + vm.machine);
    }
    const std::string old = dir + "/nvr/" + std::string(m->name) + ".nvr";
    // The first test keeps the warning away from a machine whose current file has this very name.
    // The old file is only mentioned, not read.
    if (old != vm.cmos.path && is_file(old)) {
      vm.warnings.push_back(old + " is an old name of this machine's CMOS file: 86Box now reads " +
                            vm.cmos.path);
    }
    // Replaces the whole setup, so it must come before read_setup, whose values would otherwise be
    // lost.
    vm.setup = machine_setup(*m);
  }
  read_setup(ini, m != nullptr && m->remaps_top, vm);
  if (const auto hd = ini.find("Hard disks"); hd != ini.end()) {
    for (const auto& [key, value] : hd->second) {  // in key order: hdd_01 before hdd_02
      // "hdd_01_parameters" has 17 characters: 4 for the prefix, 2 for the number, 11 for the
      // rest. The length test also keeps both substr calls in range.
      if (key.size() == 17 && key.rfind("hdd_", 0) == 0 && key.substr(6) == "_parameters") {
        read_drive(ini, key.substr(4, 2), dir, o, vm);
      }
    }
  }
  finish(vm);
  return {std::move(vm), {}};
}

}  // namespace gm::vm
