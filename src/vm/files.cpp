/*
 * Gives the emulator readers their common ground: INI parsing, path lookup, judging a CMOS file,
 * ordering a pair of BIOS files and finding processes that hold files open. Failures come back as
 * empty results, as text or as entries in the Vm. find_bios_files searches through find_in, and
 * read_text serves both the CMOS check and the process names.
 */
#include "vm/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "machine/cmos_image.h"
#include "machine/rom.h"

namespace gm::vm {
namespace {

// Carriage returns count as blanks, so text with CRLF line ends parses the same.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*Xh", digits, v);
  return buf;
}

// Why bytes, read as an AT CMOS image, hold no setup a BIOS accepts; empty when they do.
std::string no_setup_in(const std::vector<uint8_t>& b, std::optional<uint8_t> fill) {
  // The caller has already checked the image size, so b is not empty and the fixed indexes below
  // are in range. The blank test comes first to give a fresh file its own reason: one filled with
  // FFh would otherwise be reported as a diagnostic failure.
  if (std::all_of(b.begin(), b.end(), [&](uint8_t v) { return v == b[0]; })) {
    // When fill is absent the comparison is false, and the text does not mention the emulator.
    return "every byte is " + hex(b[0], 2) +
           (b[0] == fill ? ", as the emulator leaves a new file: no setup" : ": no setup");
  }
  if (b[0x0E] != 0) {
    return "register 0Eh (the diagnostic status) is " + hex(b[0x0E], 2) +
           ": the BIOS takes it as a failure";
  }
  // Zeros add up to 0000h and would agree with a stored checksum of zero, so they are ruled out
  // before the checksum is looked at.
  if (std::all_of(b.begin() + 0x10, b.begin() + 0x2E, [](uint8_t v) { return v == 0; })) {
    return "registers 10h-2Dh are all zero: no setup";
  }
  if (!machine::cmos_checksum_ok(b)) {
    return "the checksum in 2Eh/2Fh (" + hex((b[0x2E] << 8) | b[0x2F], 4) +
           ") is not the sum of 10h-2Dh (" + hex(machine::cmos_sum(b), 4) + ")";
  }
  return {};
}

}  // namespace

IniSections parse_ini(std::string_view text) {
  IniSections ini;
  std::string section;
  // Creates the unnamed section, so it exists even for empty text.
  ini[section];
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // A single character cannot be both brackets, so the length minus 2 does not wrap.
    if (line.front() == '[' && line.back() == ']') {
      section = std::string(trim(line.substr(1, line.size() - 2)));
      // Records a section that has no keys; a repeated header carries on with the existing one.
      ini[section];
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // The split is at the first '=', so a value may contain more of them. A repeated key keeps its
    // last value.
    ini[section][std::string(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
  }
  return ini;
}

std::optional<std::string> ini_value(const IniSections& ini, std::string_view section,
                                     std::string_view key) {
  const auto s = ini.find(section);
  if (s == ini.end()) return std::nullopt;
  // Unlike the outer map, the inner one has no transparent comparison, so the key must become a
  // string.
  const auto k = s->second.find(std::string(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::optional<std::string> read_text(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::stringstream s;
  s << in.rdbuf();
  // An empty file sets the fail bit on s, not on in, so it is returned as an empty string and not
  // as an error.
  if (in.bad()) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  return s.str();
}

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string resolve(const std::string& dir, const std::string& path) {
  if (path.empty() || path[0] == '/' || dir.empty()) return path;
  return dir.back() == '/' ? dir + path : dir + "/" + path;
}

// "vm/a.cfg" gives "vm", "/a.cfg" gives "/", and a bare "a.cfg" gives ".".
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string find_in(const std::vector<std::string>& dirs, std::string_view relative) {
  for (const std::string& d : dirs) {
    std::string p = resolve(d, std::string(relative));
    if (is_file(p)) return p;
  }
  return {};
}

CmosFile cmos_file_at(const std::string& path, std::size_t size, std::optional<uint8_t> fill) {
  CmosFile f;
  f.path = path;
  f.size = size;
  // The stored fill falls back to 0, while no_setup_in gets the optional itself and can still tell
  // that there is none.
  f.fill = fill.value_or(0x00);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
  f.exists = true;
  f.file_size = static_cast<std::size_t>(st.st_size);
  if (!machine::cmos_image_size(f.file_size)) {
    f.no_setup = "the file has " + std::to_string(f.file_size) +
                 " bytes, not a CMOS image's (64, 128, 256 or 512)";
    return f;
  }
  std::string error;
  const std::optional<std::string> text = read_text(path, error);
  // The size was taken before the read. A different length now means that the size check no longer
  // covers these bytes, so they are not examined.
  if (!text) {
    f.no_setup = error;
  } else if (text->size() != f.file_size) {
    f.no_setup = "the file changed while it was read";
  } else {
    f.no_setup = no_setup_in(std::vector<uint8_t>(text->begin(), text->end()), fill);
  }
  return f;
}

void find_bios_files(const std::vector<std::string>& dirs,
                     const std::vector<std::string_view>& files, std::string_view what, Vm& vm) {
  std::vector<std::string> found;
  // The loop goes on after a miss so that each absent file is reported.
  for (std::string_view f : files) {
    std::string p = find_in(dirs, f);
    if (p.empty()) {
      std::string where;
      for (const std::string& d : dirs) where += (where.empty() ? "" : ", ") + d;
      vm.missing.push_back(std::string(what) + ": " + std::string(f) + " (looked in " +
                           (where.empty() ? "no folder" : where) + ")");
    } else {
      found.push_back(std::move(p));
    }
  }
  // With part of a pair missing there is nothing to judge, and vm.bios_files is left as it was.
  if (found.size() != files.size()) return;
  // Why the files, in this order, hold no system BIOS; empty when they hold one.
  const auto not_bios = [&](const std::string& first, const std::string& second) {
    const machine::RomLoad r =
        second.empty() ? machine::load_rom(first) : machine::load_rom_pair(first, second);
    return r ? machine::not_a_system_bios(*r) : r.error().message();
  };
  std::string why = not_bios(found[0], found.size() == 2 ? found[1] : "");
  // The swapped order is tried only after the named order fails. If both fail, the named order
  // stays and the warning gives the reason found for it.
  if (!why.empty() && found.size() == 2 && not_bios(found[1], found[0]).empty()) {
    vm.warnings.push_back(found[1] + " holds the even bytes and " + found[0] +
                          " the odd ones, the other way round from their names: read here by "
                          "their contents, while the emulator loads them by their names");
    std::swap(found[0], found[1]);
  } else if (!why.empty()) {
    vm.warnings.push_back("the BIOS files " + found[0] +
                          (found.size() == 2 ? " + " + found[1] : "") +
                          " do not hold a system BIOS: " + why);
  }
  // The paths are stored even when a warning says that they hold no system BIOS.
  vm.bios_files = std::move(found);
}

// Compares device and inode numbers instead of names, so a file opened through a link or another
// path is still found. Paths that cannot be examined are left out, and the result is also empty
// when /proc cannot be opened.
std::vector<std::string> held_open(const std::vector<std::string>& paths) {
  struct Target {
    std::string path;
    dev_t dev;
    ino_t ino;
  };
  std::vector<Target> targets;
  for (const std::string& p : paths) {
    struct stat st {};
    if (!p.empty() && ::stat(p.c_str(), &st) == 0) targets.push_back({p, st.st_dev, st.st_ino});
  }
  std::vector<std::string> lines;
  DIR* proc = targets.empty() ? nullptr : ::opendir("/proc");
  if (proc == nullptr) return lines;
  const std::string self = std::to_string(::getpid());
  while (const dirent* e = ::readdir(proc)) {
    const std::string pid = e->d_name;
    // Process folders have numeric names; other entries of /proc fail to parse.
    if (pid == self || !parse_number(pid)) continue;
    const std::string fd_dir = "/proc/" + pid + "/fd";
    DIR* fds = ::opendir(fd_dir.c_str());
    if (fds == nullptr) continue;  // gone, or another user's
    // Kept per process, so several descriptors on one file give a single line.
    std::vector<bool> seen(targets.size(), false);
    while (const dirent* fd = ::readdir(fds)) {
      struct stat st {};
      // stat follows the descriptor's link to the open file itself; a descriptor closed in the
      // meantime fails here and is passed over.
      if (fd->d_name[0] == '.' || ::stat((fd_dir + "/" + fd->d_name).c_str(), &st) != 0) continue;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!seen[i] && st.st_dev == targets[i].dev && st.st_ino == targets[i].ino) {
          seen[i] = true;
          std::string name, error;
          // If the process has ended by now the name stays empty, but the line is still added.
          if (auto comm = read_text("/proc/" + pid + "/comm", error))
            name = std::string(trim(*comm));
          lines.push_back(targets[i].path + " is open in process " + pid + " (" + name + ")");
        }
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return lines;
}

// The whole string must be digits: "12a", "-1", " 5", an empty string and a number too large for
// unsigned long all give nullopt.
std::optional<unsigned long> parse_number(std::string_view s) {
  unsigned long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace gm::vm
