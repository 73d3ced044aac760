// Small helpers the tests share: reading back what a run wrote, a machine that keeps its
// printer output and text files in a temporary folder, and blank-padded screen text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/emulated_pc.h"
#include "support/harness.h"

namespace gm::test {

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything written to f so far (a std::tmpfile standing in for a stream), read from the start.
inline std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string s;
  for (int ch; (ch = std::fgetc(f)) != EOF;) s.push_back(static_cast<char>(ch));
  return s;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A CMOS image of size bytes as an emulator leaves one: every register set, drive 0 type 2,
// drive 1 none, a right checksum.
inline std::vector<uint8_t> emulator_cmos(std::size_t size) {
  std::vector<uint8_t> b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(i * 29 + 7);
  b[0x12] = 0x20;
  machine::set_cmos_checksum(b);
  return b;
}

// A disk's first sector with one partition, from sector 63 to the end of cylinder
// cylinders - 1 of a disk of heads and spt, its CHS end written as partitioning programs do.
inline std::vector<uint8_t> partitioned_sector(uint32_t cylinders, uint32_t heads, uint32_t spt) {
  std::vector<uint8_t> b(512, 0);
  uint8_t* e = &b[446];
  e[0] = 0x80;
  e[4] = 0x06;
  e[5] = static_cast<uint8_t>(heads - 1);
  e[6] = static_cast<uint8_t>(spt | (((cylinders - 1) >> 2) & 0xC0));
  e[7] = static_cast<uint8_t>(cylinders - 1);
  const uint32_t first = 63, count = cylinders * heads * spt - first;
  for (int i = 0; i < 4; ++i) {
    e[8 + i] = static_cast<uint8_t>(first >> (8 * i));
    e[12 + i] = static_cast<uint8_t>(count >> (8 * i));
  }
  b[510] = 0x55;
  b[511] = 0xAA;
  return b;
}

// Name of the printer output inside the folder of files_in().
inline constexpr std::string_view printer_file = "printer.prn";

// A machine whose printer output (printer_file) and text files go to dir; system_rom empty:
// the built-in ROM.
inline machine::PcConfig files_in(const TempDir& dir, std::vector<uint8_t> system_rom = {}) {
  machine::PcConfig config;
  config.system_rom = std::move(system_rom);
  config.printer_path = dir.file(printer_file);
  config.files_dir = dir.path();
  return config;
}

// s followed by blanks up to width characters (s as it is when it is longer, so that it never
// matches a screen run of width characters).
inline std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

}  // namespace gm::test
