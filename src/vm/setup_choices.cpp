/*
 * Turns the user's words for diskettes, memory and display into values, lays them over a new
 * setup, and finds the path that setup is written to. The parsers return an empty string on
 * success and otherwise the message to show, with the value passed through their reference
 * argument. apply_choices then changes only what was chosen, and setup_path_in fills in the
 * configuration's name where the file name leaves a place for it.
 */
#include "vm/setup_choices.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "vm/files.h"

namespace gm::vm {
namespace {

using machine::DisketteType;
using machine::DisplayKind;

// The word in double quotes, for messages.
std::string quoted(std::string_view word) {
  std::string q(1, '"');
  return q.append(word).append(1, '"');
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char above 127 may be.
std::string lower(std::string_view s) {
  std::string l(s);
  std::transform(l.begin(), l.end(), l.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return l;
}

// The value is cast straight to DisketteType or DisplayKind, so the tables must keep to the
// numbers of those enums.
struct Named {
  const char* name;
  uint8_t value;
};
constexpr Named kDiskettes[] = {{"none", 0}, {"360k", 1}, {"1.2m", 2}, {"720k", 3}, {"1.44m", 4}};
constexpr Named kDisplays[] = {
    {"ega", 0}, {"vga", 0}, {"cga", 2}, {"cga40", 1}, {"mono", 3},
};

template <std::size_t N>
std::optional<uint8_t> named(const Named (&table)[N], std::string_view word) {
  const std::string w = lower(word);
  for (const Named& n : table)
    if (w == n.name) return n.value;
  return std::nullopt;
}

// The .cfg files of dir, their names without .cfg.
std::vector<std::string> configurations(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      // The length test drops a file called just ".cfg", which would give an empty name.
      if (n.size() > 4 && n.ends_with(".cfg") && is_file(dir + "/" + n))
        names.push_back(n.substr(0, n.size() - 4));
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string parse_diskettes(std::string_view text, std::array<DisketteType, 2>& drives) {
  const std::size_t comma = text.find(',');
  // Without a comma the first word is the whole text and B is "none". Blanks are not trimmed, and
  // "1.2m," fails on its empty second word.
  const std::string_view words[] = {text.substr(0, comma), comma == std::string_view::npos
                                                               ? std::string_view("none")
                                                               : text.substr(comma + 1)};
  for (int i = 0; i < 2; ++i) {
    const std::optional<uint8_t> t = named(kDiskettes, words[i]);
    if (!t)
      return quoted(words[i]).append(" is no diskette drive (none, 360k, 1.2m, 720k or 1.44m)");
    // Drive A is already written when the second word fails, so drives counts only if the returned
    // string is empty.
    drives[static_cast<std::size_t>(i)] = static_cast<DisketteType>(*t);
  }
  return {};
}

std::string parse_memory(std::string_view text, unsigned& kib) {
  const std::string t = lower(text);
  std::size_t digits = 0;
  // Six digits at most keep stoul and the product in range: 999999 * 1024 fits in 32 bits. A
  // seventh digit falls into the unit and is refused there.
  while (digits < t.size() && digits < 6 && std::isdigit(static_cast<unsigned char>(t[digits])))
    ++digits;
  const std::string unit = t.substr(digits);
  if (digits == 0 || (unit != "" && unit != "k" && unit != "m"))
    return quoted(text).append(" is no amount of memory (KiB, or with k or m: 1664k, 4m)");
  const unsigned long n = std::stoul(t.substr(0, digits)) * (unit == "m" ? 1024 : 1);
  // The limits are in KiB after conversion: 64m gives 65536 and passes, 65m gives 66560 and fails.
  if (n < 64 || n > 65536) return quoted(text).append(": the memory must be 64 KiB to 64 MiB");
  kib = static_cast<unsigned>(n);
  return {};
}

std::string parse_display(std::string_view text, DisplayKind& display) {
  const std::optional<uint8_t> d = named(kDisplays, text);
  if (!d) return quoted(text).append(" is no display (ega, vga, cga, cga40 or mono)");
  display = static_cast<DisplayKind>(*d);
  return {};
}

void apply_choices(const SetupChoices& c, NewSetup& s) {
  if (c.diskettes) {
    s.setup.drive_a = (*c.diskettes)[0];
    s.setup.drive_b = (*c.diskettes)[1];
  }
  // The total must be split anew by the machine's own remapping: 1664 KiB is 640 base and 640
  // extended, or 1024 extended where the top is remapped.
  if (c.memory_kib) split_memory(*c.memory_kib, s.remaps_top, s.setup);
  if (c.display) s.setup.display = *c.display;
}

machine::Result<std::string> setup_path_in(const std::string& dir, const NewSetup& s) {
  if (s.emulator == Emulator::Bochs)
    return machine::Error{
        {}, "Bochs reads the CMOS file its bochsrc names (cmosimage: file=...): give that name"};
  std::string file = s.file;
  if (const std::size_t at = file.find("<config>"); at != std::string::npos) {
    std::vector<std::string> names = configurations(dir + "/configs");
    if (names.empty()) names = configurations(dir);
    if (names.size() != 1) {
      std::string why = "PCem names the CMOS file after the VM's configuration (";
      why.append(file).append("), and ").append(dir);
      why.append(names.empty() ? " holds no configuration (configs/NAME.cfg)" : " holds several");
      return machine::Error{{}, why.append(": give the file's name")};
    }
    // 8 is the length of "<config>", so the two must change together.
    file.replace(at, 8, names.front());
  }
  return dir + "/" + file;
}

}  // namespace gm::vm
