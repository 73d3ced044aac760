// PCem: configs/<name>.cfg in PCem's folder, whose machine keys come before any section
// (loadconfig in src/pc.c); the CMOS file in its nvr/ folder and the ROMs in its roms/.
#include <algorithm>

#include "vm/files.h"
#include "vm/machines.h"
#include "vm/readers.h"

namespace gm::vm {
namespace {

// hdd_controller values (src/hdd/hdd.c, hdd_controller_init_builtin) by controller class.
Controller controller_of(std::string_view name) {
  // Exact names and the xtide prefix are tried first and whatever is left counts as SCSI, so a
  // further non-SCSI controller needs its own test above the last return.
  if (name == "mfm_at" || name == "dtc5150x" || name == "mfm_xebec") return Controller::Mfm;
  if (name == "esdi_mca" || name == "wd1007vse1") return Controller::Esdi;
  if (name == "ide" || name.rfind("xtide", 0) == 0) return Controller::Ide;
  // An empty name, which read_pcem passes when hdd_controller is absent, has to be caught before
  // the fallback or it would come out as SCSI.
  if (name == "none" || name.empty()) return Controller::None;
  return Controller::Scsi;  // aha1542c, bt545s, ibmscsi_mca, lcs6821n, rt1000b, t130b
}

// drive_a_type/drive_b_type (src/floppy/fdd.c drive_types[]): 0 none, 1 5.25" DD, 2 and 3
// 5.25" HD, 4 3.5" DD, 5 and 6 3.5" HD, 7 3.5" ED (read as a 1.44 MB drive by these BIOSes).
std::optional<machine::DisketteType> diskette(unsigned long t) {
  using machine::DisketteType;
  // The type number is the index, so order and count matter: 4 gives K720, 7 gives M1440, and 8 or
  // more is refused by the bound check.
  constexpr DisketteType kTypes[] = {DisketteType::None,  DisketteType::K360, DisketteType::M1200,
                                     DisketteType::M1200, DisketteType::K720, DisketteType::M1440,
                                     DisketteType::M1440, DisketteType::M1440};
  if (t >= std::size(kTypes)) return std::nullopt;
  return kTypes[t];
}

// Lays the configuration's memory, diskettes and display over vm.setup. It has to run after
// read_pcem assigns machine_setup, which replaces the whole setup; for an unknown machine it works
// on the default one.
void read_setup(const IniSections& ini, bool remaps_top, Vm& vm) {
  const auto get = [&](const char* key) { return ini_value(ini, "", key); };
  unsigned long mem = 4096;  // loadconfig's default
  // A value that does not parse leaves the 4096 KiB standing.
  if (auto v = get("mem_size")) mem = parse_number(*v).value_or(mem);
  split_memory(static_cast<unsigned>(mem), remaps_top, vm.setup);
  const char* keys[] = {"drive_a_type", "drive_b_type"};
  machine::DisketteType* drives[] = {&vm.setup.drive_a, &vm.setup.drive_b};
  for (int i = 0; i < 2; ++i) {
    // A missing key counts as type 7, a 1.44 MB drive. Text that is no number becomes 99, past the
    // end of the table, so it ends in the same warning as an unlisted type, and the drive keeps
    // what vm.setup already had.
    const std::string v = get(keys[i]).value_or("7");
    if (auto d = diskette(parse_number(v).value_or(99))) {
      *drives[i] = *d;
    } else {
      vm.warnings.push_back(std::string(keys[i]) + " = " + v +
                            " has no AT CMOS diskette type: give the diskettes for a new setup");
    }
  }
  vm.setup.display = display_of(get("gfxcard").value_or("cga"));  // "" is GFX_CGA
}

}  // namespace

// Only an unreadable file yields no Vm. Any piece found absent later goes into vm.missing and
// reading goes on, so the disks are listed even for an unknown model.
ReadResult read_pcem(const std::string& config, const ReadOptions& o) {
  std::string error;
  const std::optional<std::string> text = read_text(config, error);
  if (!text) return {std::nullopt, error};
  const IniSections ini = parse_ini(*text);
  Vm vm;
  vm.emulator = Emulator::PCem;
  vm.config = config;
  // The configuration's name is its file name without .cfg; PCem's folder holds configs/.
  std::string name = config.substr(config.find_last_of('/') + 1);
  if (name.ends_with(".cfg")) name.resize(name.size() - 4);
  std::string base = parent_of(config);
  // For /pcem/configs/at.cfg the base becomes /pcem, where roms/ and nvr/ are looked for; a
  // configuration outside a configs folder uses its own folder as the base.
  if (base == "configs" || base.ends_with("/configs")) base = parent_of(base);

  const std::optional<std::string> model = ini_value(ini, "", "model");
  const MachineEntry* m = model ? find_machine(Emulator::PCem, *model) : nullptr;
  if (!model) {
    vm.missing.push_back(config + ": model = (which machine the VM is)");
  } else {
    vm.machine = *model;
    if (m == nullptr) vm.missing.push_back(unknown_machine(Emulator::PCem, *model));
  }
  if (m != nullptr) {
    const std::vector<std::string> dirs{o.roms.empty() ? base + "/roms" : o.roms};
    find_bios_files(dirs, bios_file_list(m->bioses[0]), "the BIOS of " + vm.machine, vm);
    vm.cmos = cmos_file_at(base + "/" + cmos_file_name(*m, "", name), m->cmos_size, m->fill);
    const std::string fallback = base + "/nvr/default/" + std::string(m->cmos_name);
    if (!vm.cmos.exists && is_file(fallback)) {
      vm.warnings.push_back("PCem reads " + fallback + " until " + vm.cmos.path +
                            " exists, and saves to the latter when it exits");
    }
    if (vm.cmos.exists && vm.cmos.file_size != vm.cmos.size) {
      vm.warnings.push_back(vm.cmos.path + " has " + std::to_string(vm.cmos.file_size) +
                            " bytes: PCem reads and writes 128");
    }
    vm.setup = machine_setup(*m);
  }
  // Without a known machine the RAM is split as if nothing were remapped.
  read_setup(ini, m != nullptr && m->remaps_top, vm);

  const std::string hdc = ini_value(ini, "", "hdd_controller").value_or("");
  if (hdc.empty()) vm.missing.push_back(config + ": hdd_controller = (the disk controller)");
  // The drives C: to I: (loadconfig): hdc_, hdd_, ... hdi_sectors/heads/cylinders/fn.
  for (char letter = 'c'; letter <= 'i'; ++letter) {
    const std::string p = std::string("hd") + letter + "_";
    const auto num = [&](const char* what) {
      return parse_number(ini_value(ini, "", p + what).value_or("0")).value_or(0);
    };
    Drive d;
    d.name = "hd" + std::string(1, letter);
    d.geometry = {static_cast<uint32_t>(num("cylinders")), static_cast<uint32_t>(num("heads")),
                  static_cast<uint32_t>(num("sectors"))};
    const std::string fn = ini_value(ini, "", p + "fn").value_or("");
    // A letter is skipped only when it has neither an image nor any geometry. With hdc_sectors =
    // 17 alone the drive is kept, and its fn, cylinders and heads are reported missing.
    if (fn.empty() && d.geometry == Geometry{}) continue;
    d.controller = controller_of(hdc);
    d.controller_key = hdc;
    if (fn.empty()) {
      vm.missing.push_back(config + ": " + p + "fn (the disk image of drive " +
                           std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":)");
    } else {
      d.image = resolve(base, fn);
      if (!is_file(d.image)) vm.missing.push_back("the disk image " + d.image + " (" + p + "fn)");
    }
    for (const char* what : {"cylinders", "heads", "sectors"}) {
      if (num(what) == 0) vm.missing.push_back(config + ": " + p + what);
    }
    vm.drives.push_back(std::move(d));
  }
  // Comes last because it gathers paths from vm.cmos and vm.drives; a drive added after it would
  // not be checked for being held open.
  finish(vm);
  return {std::move(vm), {}};
}

}  // namespace gm::vm
