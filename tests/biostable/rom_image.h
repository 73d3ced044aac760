// Small ROM images for tests: a 64 KiB system ROM for F000 (or an adapter ROM for E000) with
// fixed-disk table entries, text and the BIOS identification bytes put where a test wants them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/disk_entry.h"
#include "machine/emulated_pc.h"
#include "support/harness.h"

namespace gm::test {

// The fields of a fixed-disk table entry that the program reads.
struct Entry {
  uint16_t cyls = 0;
  uint8_t heads = 0;
  int16_t wpc = 0;
  uint8_t control = 0;
  int16_t lzone = 0;
  uint8_t spt = 0;
};

class RomImage {
 public:
  explicit RomImage(uint8_t fill = 0xFF) : bytes_(0x10000, fill) {}

  RomImage& byte(std::size_t off, uint8_t v) {
    bytes_.at(off) = v;
    return *this;
  }
  RomImage& word(std::size_t off, uint16_t v) {
    byte(off, static_cast<uint8_t>(v & 0xFF));
    return byte(off + 1, static_cast<uint8_t>(v >> 8));
  }
  RomImage& text(std::size_t off, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) byte(off + i, static_cast<uint8_t>(s[i]));
    return *this;
  }
  // An entry with zero in the fields the program does not read.
  RomImage& entry(std::size_t off, const Entry& e) {
    machine::DiskEntry d;
    d.cyls = static_cast<int16_t>(e.cyls);
    d.heads = e.heads;
    d.wpc = e.wpc;
    d.control = e.control;
    d.lzone = e.lzone;
    d.spt = e.spt;
    for (uint8_t b : machine::encode_disk_entry(d)) byte(off++, b);
    return *this;
  }
  // Consecutive entries from off: the entry of type 1 first.
  RomImage& table(std::size_t off, const std::vector<Entry>& entries) {
    for (const Entry& e : entries) {
      entry(off, e);
      off += machine::kDiskEntryBytes;
    }
    return *this;
  }
  // The system-configuration table at E6F5 (the service then exists) with model and submodel.
  RomImage& config_table(uint8_t model, uint8_t submodel) {
    word(0xE6F5, 0x0008);
    byte(0xE6F7, model);
    return byte(0xE6F8, submodel);
  }
  RomImage& date(std::string_view mmddyy) { return text(0xFFF5, mmddyy.substr(0, 8)); }

  [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

inline machine::PcConfig with_rom(const RomImage& rom) {
  machine::PcConfig config;
  config.system_rom = rom.bytes();
  return config;
}

// The 47 standard AT types as the shared data file lists them (type 15 and 47 all zero).
inline std::vector<Entry> at_types() {
  std::ifstream in(data_file("at-drive-types.tsv"));
  std::vector<Entry> types;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("type", 0) == 0) continue;
    std::istringstream f(line);
    int type = 0, cyls = 0, heads = 0, rwc = 0, wpc = 0, ecc = 0, lzone = 0, spt = 0;
    std::string control, timeouts;
    f >> type >> cyls >> heads >> rwc >> wpc >> ecc >> control >> timeouts >> lzone >> spt;
    types.push_back(Entry{static_cast<uint16_t>(cyls), static_cast<uint8_t>(heads),
                          static_cast<int16_t>(wpc),
                          static_cast<uint8_t>(std::stoi(control, nullptr, 16)),
                          static_cast<int16_t>(lzone), static_cast<uint8_t>(spt)});
  }
  return types;
}

}  // namespace gm::test
