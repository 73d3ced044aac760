// What the readers share: configuration text, paths, the CMOS file's state, the BIOS files'
// order, and the processes that hold a VM's files open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vm/vm.h"

namespace gm::vm {

// An INI-style configuration: [section] lines and "key = value" lines; keys before any section
// are in section "". Blank lines and lines starting with '#' or ';' are skipped.
using IniSections = std::map<std::string, std::map<std::string, std::string>, std::less<>>;
IniSections parse_ini(std::string_view text);
// The value of key in section, when there is one.
std::optional<std::string> ini_value(const IniSections& ini, std::string_view section,
                                     std::string_view key);

// The whole file at path, or nullopt with why in error ("PATH: reason").
std::optional<std::string> read_text(const std::string& path, std::string& error);

bool is_file(const std::string& path);
bool is_dir(const std::string& path);
// path joined to dir, unless path is absolute.
std::string resolve(const std::string& dir, const std::string& path);
std::string parent_of(const std::string& path);
// The first of dirs that holds the file relative, as a path; empty when none does.
std::string find_in(const std::vector<std::string>& dirs, std::string_view relative);

// The state of the CMOS file at path that the emulator reads size bytes of, filling a new one
// with fill (none where the emulator never makes one).
CmosFile cmos_file_at(const std::string& path, std::size_t size, std::optional<uint8_t> fill);

// The ROM files of one BIOS found in dirs (one file, or a pair named even first): their paths
// in the order the contents show (a pair whose files hold the odd bytes first is turned
// round, with a warning). Each file not found is named in vm.missing with the folders looked
// in.
void find_bios_files(const std::vector<std::string>& dirs,
                     const std::vector<std::string_view>& files, std::string_view what, Vm& vm);

// One line for each of paths that a process other than this one holds open: "PATH is open in
// process PID (NAME)".
std::vector<std::string> held_open(const std::vector<std::string>& paths);

// Number of the string s (decimal), when it is one.
std::optional<unsigned long> parse_number(std::string_view s);

}  // namespace gm::vm
