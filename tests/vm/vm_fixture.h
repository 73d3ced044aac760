// VM folders made by the tests: files written at paths inside a temporary folder (their
// folders made on the way), real BIOS images copied under an emulator's names, and CMOS files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cmos_setup.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/roms.h"
#include "vm/vm.h"

namespace gm::test {

class VmFolder {
 public:
  // The path of relative inside the folder.
  [[nodiscard]] std::string at(std::string_view relative) const { return dir.file(relative); }
  // Writes contents to relative, making its folders.
  std::string put(std::string_view relative, std::string_view contents) const {
    const std::string p = at(relative);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    write_bytes(p, std::vector<uint8_t>(contents.begin(), contents.end()));
    return p;
  }
  std::string put(std::string_view relative, const std::vector<uint8_t>& bytes) const {
    return put(relative,
               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  // Copies the real BIOS image rom (of ../shared/roms) to relative.
  std::string put_rom(std::string_view relative, std::string_view rom) const {
    return put(relative, read_bytes(test_rom(rom)));
  }
  // A CMOS file of size bytes holding a valid setup.
  std::string put_cmos(std::string_view relative, std::size_t size) const {
    machine::CmosSetup s;
    s.size = size;
    return put(relative, machine::cmos_setup_contents(s));
  }
  TempDir dir;
};

// Options that look in no folder of this machine's user: only the VM's own and those named.
inline vm::ReadOptions isolated(const VmFolder& f) {
  vm::ReadOptions o;
  o.home = f.at("home");
  o.xdg_data_dirs = f.at("share");
  return o;
}

// True when some line of lines holds words.
inline bool has_line(const std::vector<std::string>& lines, std::string_view words) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(words) != std::string::npos; });
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

}  // namespace gm::test
