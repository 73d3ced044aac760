/*
 * Works out which emulator a path belongs to and hands it to that emulator's reader, and holds the
 * helpers those readers share. read_vm sends a folder to read_folder, which goes by the files and
 * folders inside it, and judges a single file by its name and then its text. Both take the first
 * test that matches, so the order of the tests decides for a path that fits several emulators.
 * Each reader ends with finish, which needs the paths of the Vm already filled in.
 */
#include "vm/readers.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>

#include "vm/files.h"

namespace gm::vm {
namespace {

// A variable that is set but empty counts as not set.
std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// The empty section name means the keys before any section header, so a model key inside a section
// does not make a file PCem's.
bool looks_like_pcem(const std::string& text) {
  return ini_value(parse_ini(text), "", "model").has_value();
}

bool looks_like_bochsrc(const std::string& name, const std::string& text) {
  if (name.find("bochsrc") != std::string::npos || name.ends_with(".bxrc")) return true;
  for (std::string_view key : {"\nromimage:", "\nata0-master:", "\ncmosimage:"}) {
    // The newline put in front lets a key on the very first line match, while the newline in each
    // key keeps it to the start of a line: "# romimage:" does not count.
    if (("\n" + text).find(key) != std::string::npos) return true;
  }
  return false;
}

// The configuration files (*.cfg) of folder that PCem wrote: those with a model key.
std::vector<std::string> pcem_configs(const std::string& folder) {
  std::vector<std::string> found;
  DIR* d = ::opendir(folder.c_str());
  if (d == nullptr) return found;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    const std::string path = folder + "/" + name;
    std::string error;
    if (!name.ends_with(".cfg") || !is_file(path)) continue;
    // A file that cannot be read is passed over and its error dropped, since this is only a
    // search.
    if (auto text = read_text(path, error); text && looks_like_pcem(*text)) found.push_back(path);
  }
  ::closedir(d);
  // readdir gives names in no set order; sorting makes the result repeatable.
  std::sort(found.begin(), found.end());
  return found;
}

ReadResult read_folder(const std::string& dir, const ReadOptions& o) {
  // A folder holding both 86box.cfg and bochsrc is read as 86Box's; an nvram folder is tried
  // before any search for PCem configurations.
  if (is_file(dir + "/86box.cfg")) return read_86box(dir + "/86box.cfg", o);
  for (const char* rc : {"bochsrc", "bochsrc.txt", ".bochsrc", "bochsrc.bxrc"}) {
    if (is_file(dir + "/" + rc)) return read_bochs(dir + "/" + rc, o);
  }
  if (is_dir(dir + "/nvram")) return read_mame(dir, o);
  // The folder itself comes before its configs/, so a single configuration found in it is read
  // without looking further, and several end the search with an error.
  for (const std::string& folder : {dir, dir + "/configs"}) {
    const std::vector<std::string> cfgs = pcem_configs(folder);
    if (cfgs.size() == 1) return read_pcem(cfgs[0], o);
    if (cfgs.size() > 1) {
      return {std::nullopt, folder + ": holds " + std::to_string(cfgs.size()) +
                                " PCem configurations: name the one to read"};
    }
  }
  return {std::nullopt, dir +
                            ": no VM found (86Box: 86box.cfg; PCem: a .cfg with model =; Bochs: "
                            "bochsrc; MAME: an nvram folder)"};
}

}  // namespace

std::string_view emulator_name(Emulator e) {
  switch (e) {
    case Emulator::Box86:
      return "86Box";
    case Emulator::PCem:
      return "PCem";
    case Emulator::Bochs:
      return "Bochs";
    case Emulator::Mame:
      return "MAME";
  }
  return "";
}

std::string_view controller_name(Controller c) {
  switch (c) {
    case Controller::Mfm:
      return "MFM/RLL";
    case Controller::Esdi:
      return "ESDI";
    case Controller::Ide:
      return "IDE";
    case Controller::Xta:
      return "XTA";
    case Controller::Scsi:
      return "SCSI";
    case Controller::None:
      break;
  }
  return "none";
}

ReadOptions ReadOptions::from_environment() {
  ReadOptions o;
  o.home = env("HOME");
  o.xdg_data_home = env("XDG_DATA_HOME");
  o.xdg_data_dirs = env("XDG_DATA_DIRS");
  return o;
}

std::string unknown_machine(Emulator e, std::string_view name) {
  return "the " + std::string(emulator_name(e)) + " machine " + std::string(name) +
         ": its BIOS files and CMOS file are not known here (known: " + machine_names(e) + ")";
}

// The result points into the machine's table and is no copy. The match is exact, case included,
// and an empty name requires the machine to have at least one BIOS.
const BiosChoice* find_bios(const MachineEntry& m, std::string_view name) {
  if (name.empty()) return &m.bioses[0];
  const auto it = std::find_if(m.bioses.begin(), m.bioses.end(),
                               [&](const BiosChoice& b) { return b.name == name; });
  return it == m.bioses.end() ? nullptr : &*it;
}

std::string bios_names(const MachineEntry& m) {
  std::string names;
  for (const BiosChoice& b : m.bioses) names += (names.empty() ? "" : ", ") + std::string(b.name);
  return names;
}

std::vector<std::string_view> bios_file_list(const BiosChoice& b) {
  std::vector<std::string_view> files{b.files[0]};
  if (!b.files[1].empty()) files.push_back(b.files[1]);
  return files;
}

// Any name containing "cga" is colour, wherever it stands in the name, and a name that no test
// knows falls through to EGA/VGA.
machine::DisplayKind display_of(std::string_view card) {
  if (card.find("cga") != std::string_view::npos) return machine::DisplayKind::Colour80;
  if (card == "mda" || card.rfind("hercules", 0) == 0 || card == "incolor") {
    return machine::DisplayKind::Mono;  // the InColor starts as a Hercules does
  }
  return machine::DisplayKind::EgaVga;
}

// Each file found open is recorded twice, in held_open and as a warning. The CMOS path is empty
// when the machine is unknown, and so is the image of a drive that names none.
void finish(Vm& vm) {
  std::vector<std::string> files{vm.config, vm.cmos.path};
  for (const Drive& d : vm.drives) files.push_back(d.image);
  vm.held_open = held_open(files);
  for (const std::string& line : vm.held_open) {
    vm.warnings.push_back(line +
                          ": the emulator looks to be running on this VM; it writes its "
                          "CMOS file back when it exits, undoing what is installed now");
  }
}

ReadResult read_vm(const std::string& path, const ReadOptions& o) {
  if (is_dir(path)) return read_folder(path, o);
  std::string error;
  const std::optional<std::string> text = read_text(path, error);
  if (!text) return {std::nullopt, error};
  const std::string name = path.substr(path.find_last_of('/') + 1);
  // The name settles 86Box before the text is looked at. PCem's test precedes the Bochs one, so a
  // file with a model key is PCem's even if its name contains bochsrc.
  if (name == "86box.cfg") return read_86box(path, o);
  if (looks_like_pcem(*text)) return read_pcem(path, o);
  if (looks_like_bochsrc(name, *text)) return read_bochs(path, o);
  return {std::nullopt, path +
                            ": not a VM configuration of 86Box (86box.cfg), PCem (model =) or "
                            "Bochs (romimage:, ata0-master:)"};
}

}  // namespace gm::vm
