// Bochs: a bochsrc, one directive a line ("name: param, param, ..."), as parse_line_unformatted
// and parse_line_formatted (bochs/config.cc) read it.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "vm/files.h"
#include "vm/machines.h"
#include "vm/readers.h"

namespace gm::vm {
namespace {

using Directives = std::multimap<std::string, std::vector<std::string>>;

// One line: '#' starts a comment outside quotes; blanks outside quotes are dropped; $NAME is
// the environment's value (unset: named in vm.missing); the directive ends at the first ':',
// its parameters are separated by ','.
void parse_line(std::string_view line, Directives& out, Vm& vm) {
  // The one empty string collects the directive's name; each separator appends another for the
  // next parameter. "ata0-master: type=disk, path=c.img" ends as "ata0-master", "type=disk",
  // "path=c.img".
  std::vector<std::string> parts(1);
  bool quoted = false, directive_done = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      break;
    } else if (c == '$' && !quoted) {
      std::size_t end = i + 1;
      // Only letters and underscores belong to the name, so a digit ends it. A lone '$' gives an
      // empty name, which is reported as missing without asking getenv.
      while (end < line.size() &&
             (std::isalpha(static_cast<unsigned char>(line[end])) || line[end] == '_')) {
        ++end;
      }
      const std::string name(line.substr(i + 1, end - i - 1));
      const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
      if (value == nullptr) vm.missing.push_back("the environment variable $" + name);
      parts.back() += value == nullptr ? "" : value;
      // Points at the name's last character, since the loop's ++i then moves on to the character
      // after it.
      i = end - 1;
    } else if (!quoted && ((c == ':' && !directive_done) || (c == ',' && directive_done))) {
      directive_done = true;
      parts.emplace_back();
    } else if (quoted || !std::isspace(static_cast<unsigned char>(c))) {
      parts.back() += c;
    }
  }
  // Blank lines, comment lines and lines without a ':' end here. "name:" alone passes, with one
  // empty parameter, so a stored directive has at least one.
  if (parts[0].empty() || !directive_done) return;
  const std::string name = parts[0];
  parts.erase(parts.begin());
  out.emplace(name, std::move(parts));
}

// Every line of text; "#include FILE" reads FILE's lines there (parse_line_unformatted), a
// relative FILE from dir, as deep as Bochs' own includes are ever nested.
void parse_lines(std::string_view text, const std::string& dir, int depth, Directives& out,
                 Vm& vm) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    const std::string_view line = text.substr(0, nl);
    // Without the npos test, nl + 1 would wrap to 0 on a last line that has no newline, and the
    // loop would read the same text forever.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // This test has to come before parse_line, which would take the '#' for the start of a
    // comment. It matches only at the very start of the line.
    if (line.rfind("#include", 0) != 0) {
      parse_line(line, out, vm);
      continue;
    }
    std::string file(line.substr(8));
    file.erase(0, file.find_first_not_of(" \t\""));
    // For a name of nothing but blanks and quotes, find_last_not_of gives npos, npos + 1 is 0, and
    // the name ends up empty. The '\r' is that of a CRLF line end.
    file.erase(file.find_last_not_of(" \t\r\"") + 1);
    const std::string path = resolve(dir, file);
    std::string error;
    // The depth test comes first, so a file that includes itself stops after eight nested reads
    // instead of recursing without end.
    const std::optional<std::string> included = depth < 8 ? read_text(path, error) : std::nullopt;
    if (!included) {
      vm.missing.push_back(depth < 8 ? "the included " + error
                                     : path + ": included more than 8 deep, not read");
    } else {
      // dir is passed on unchanged: a relative name inside an included file is still resolved from
      // the folder given at the top, not from the included file's own.
      parse_lines(*included, dir, depth + 1, out, vm);
    }
  }
}

// The value of "key=" among params, when there is one.
std::optional<std::string> param(const std::vector<std::string>& params, std::string_view key) {
  for (const std::string& p : params) {
    // The size test keeps p[key.size()] in range, and the '=' test keeps a longer key with the
    // same beginning from matching. "key=" with nothing after it gives an empty string, not
    // nullopt, and the first match wins.
    if (p.size() > key.size() && p.compare(0, key.size(), key) == 0 && p[key.size()] == '=') {
      return p.substr(key.size() + 1);
    }
  }
  return std::nullopt;
}

// The CMOS diskette type of a floppya/floppyb directive: type=, or the older "1_44=FILE".
std::optional<machine::DisketteType> diskette(const std::vector<std::string>& params) {
  using machine::DisketteType;
  const std::pair<std::string_view, DisketteType> kTypes[] = {
      {"2_88", DisketteType::M1440}, {"1_44", DisketteType::M1440}, {"1_2", DisketteType::M1200},
      {"720k", DisketteType::K720},  {"360k", DisketteType::K360},  {"none", DisketteType::None}};
  const std::optional<std::string> type = param(params, "type");
  for (const auto& [name, t] : kTypes) {
    // When type= is present it alone decides; otherwise a parameter whose key is a size name does,
    // so "1_44=a.img" gives M1440. 2_88 shares M1440.
    if (type ? *type == name : param(params, name).has_value()) return t;
  }
  return std::nullopt;
}

void read_drive(const std::string& name, const std::vector<std::string>& params,
                const std::string& dir, Vm& vm) {
  // A directive of another type, or without type=, adds no drive and no message.
  if (param(params, "type").value_or("") != "disk") return;
  Drive d;
  d.name = name;
  d.controller = Controller::Ide;
  d.translation = param(params, "translation").value_or("auto");
  if (d.translation == "echs") d.translation = "large";  // config.cc: its synonym
  // A value that is absent or does not parse counts as 0, which the code below takes as not given.
  const auto num = [&](const char* key) {
    return static_cast<uint32_t>(parse_number(param(params, key).value_or("0")).value_or(0));
  };
  d.geometry = {num("cylinders"), num("heads"), num("spt")};
  const std::optional<std::string> path = param(params, "path");
  // The drive is kept even without an image, so it still appears in vm.drives beside the message
  // about what is missing; its geometry stays as the directive gave it.
  if (!path || path->empty()) {
    vm.missing.push_back(name + ": path= (the disk image)");
    vm.drives.push_back(std::move(d));
    return;
  }
  d.image = resolve(dir, *path);
  struct stat st {};
  // st starts zeroed, so when the image cannot be examined the size stays 0 and the cylinder count
  // below is skipped.
  if (::stat(d.image.c_str(), &st) != 0) {
    vm.missing.push_back("the disk image " + d.image + " (" + name + ": path=)");
  }
  if (d.geometry == Geometry{}) {
    // config.cc: "CHS set to 0/0/0 - autodetection enabled" with 16 heads and 63 sectors;
    // harddrv.cc then counts the cylinders from the image's size.
    d.geometry = {0, 16, 63};
    vm.warnings.push_back(name +
                          " gives no cylinders, heads or spt: Bochs takes 16 heads and 63 "
                          "sectors per track and counts the cylinders from the image");
  }
  // Also covers a directive that gives heads and spt but no cylinders. With 16 heads and 63
  // sectors a cylinder is 516096 bytes, so an image of 10321920 bytes has 20; a partial last
  // cylinder is dropped.
  if (d.geometry.cylinders == 0 && d.geometry.heads != 0 && d.geometry.sectors != 0 &&
      st.st_size > 0) {
    d.geometry.cylinders = static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) /
                                                 (512ull * d.geometry.heads * d.geometry.sectors));
  }
  vm.drives.push_back(std::move(d));
}

}  // namespace

ReadResult read_bochs(const std::string& bochsrc, const ReadOptions& o) {
  std::string error;
  const std::optional<std::string> text = read_text(bochsrc, error);
  if (!text) return {std::nullopt, error};
  Vm vm;
  vm.emulator = Emulator::Bochs;
  vm.config = bochsrc;
  vm.machine = "bochs";
  // Bochs opens relative paths from the folder it is started in: the bochsrc's, as a rule.
  const std::string dir = parent_of(bochsrc);
  Directives rc;
  parse_lines(*text, dir, 0, rc, vm);

  const auto rom = rc.find("romimage");
  const std::optional<std::string> rom_file =
      rom == rc.end() ? std::nullopt : param(rom->second, "file");
  if (!rom_file) {
    vm.missing.push_back(bochsrc + ": romimage: file= (the system BIOS)");
  } else {
    // With a ROM folder given, only the file name of romimage's path is kept. For a path without
    // '/', npos + 1 is 0 and the whole string is used.
    const std::string p = o.roms.empty()
                              ? resolve(dir, *rom_file)
                              : resolve(o.roms, rom_file->substr(rom_file->find_last_of('/') + 1));
    if (is_file(p)) {
      vm.bios_files.push_back(p);
    } else {
      vm.missing.push_back("the BIOS " + p + " (romimage: file=)");
    }
  }

  vm.setup.size = 128;  // the CMOS Bochs makes up without an image (max_reg 127, cmos.cc)
  vm.setup.drive_a = vm.setup.drive_b = machine::DisketteType::None;
  vm.setup.display = machine::DisplayKind::EgaVga;  // Bochs' VGA
  split_memory(32 * 1024, false, vm.setup);         // the default of megs: 32
  const auto cmos = rc.find("cmosimage");
  const std::optional<std::string> cmos_file =
      cmos == rc.end() ? std::nullopt : param(cmos->second, "file");
  if (!cmos_file || cmos_file->empty()) {
    vm.missing.push_back(bochsrc +
                         ": cmosimage: file= (without it Bochs makes up its CMOS at "
                         "every start and keeps nothing)");
  } else {
    vm.cmos = cmos_file_at(resolve(dir, *cmos_file), 128, std::nullopt);
    const std::size_t n = vm.cmos.file_size;
    // Both sizes change together, so the setup describes as many bytes as the image has. For a
    // file of another size the setup stays at 128.
    if (vm.cmos.exists && (n == 64 || n == 128 || n == 256)) {
      vm.cmos.size = vm.setup.size = n;  // cmos.cc reads the whole image
    } else if (vm.cmos.exists) {
      vm.warnings.push_back(vm.cmos.path + " has " + std::to_string(n) +
                            " bytes: Bochs refuses an image that is not 64, 128 or 256 bytes");
    } else {
      vm.warnings.push_back("Bochs stops at its start until " + vm.cmos.path + " exists");
    }
  }
  // memory is read after megs, so its guest= wins when both are present. Both count MiB and
  // split_memory takes KiB: 32 becomes 32768. A value that does not parse leaves the amount as it
  // was.
  for (const char* mem : {"megs", "memory"}) {
    if (const auto m = rc.find(mem); m != rc.end() && !m->second.empty()) {
      const std::string v =
          std::string(mem) == "megs" ? m->second[0] : param(m->second, "guest").value_or("");
      if (auto mib = parse_number(v))
        split_memory(static_cast<unsigned>(*mib * 1024), false, vm.setup);
    }
  }
  const char* floppies[] = {"floppya", "floppyb"};
  machine::DisketteType* drives[] = {&vm.setup.drive_a, &vm.setup.drive_b};
  for (int i = 0; i < 2; ++i) {
    // Without the directive the drive keeps the None set above.
    if (const auto f = rc.find(floppies[i]); f != rc.end()) {
      *drives[i] = diskette(f->second).value_or(machine::DisketteType::None);
    }
  }
  // The fixed list puts the drives in vm.drives in channel order, whatever their order in the
  // bochsrc.
  for (const char* ata : {"ata0-master", "ata0-slave", "ata1-master", "ata1-slave"}) {
    if (const auto a = rc.find(ata); a != rc.end()) read_drive(ata, a->second, dir, vm);
  }
  finish(vm);
  return {std::move(vm), {}};
}

}  // namespace gm::vm
