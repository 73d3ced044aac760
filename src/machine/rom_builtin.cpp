// The built-in system ROM: an AT-compatible layout generated here, with the standard
// fixed-disk parameter table at F000:E401, the system-configuration table at F000:E6F5, the
// BIOS date at F000:FFF5 and the model byte at F000:FFFE. No code in it is ever run.
#include <algorithm>
#include <cstring>

#include "machine/disk_entry.h"
#include "machine/rom.h"

namespace gm::machine {
namespace {

struct DiskType {
  uint16_t cyls;
  uint8_t heads;
  int16_t wpc;  // -1: no write precompensation
  uint8_t control;
  uint16_t lzone;
  uint8_t spt;
};

// Types 1 to 47. Type 15 is reserved and type 47 is the user-definable type: both all zero.
constexpr DiskType kTypes[47] = {
    {306, 4, 128, 0x00, 305, 17},   {615, 4, 300, 0x00, 615, 17},   {615, 6, 300, 0x00, 615, 17},
    {940, 8, 512, 0x00, 940, 17},   {940, 6, 512, 0x00, 940, 17},   {615, 4, -1, 0x00, 615, 17},
    {462, 8, 256, 0x00, 511, 17},   {733, 5, -1, 0x00, 733, 17},    {900, 15, -1, 0x08, 901, 17},
    {820, 3, -1, 0x00, 820, 17},    {855, 5, -1, 0x00, 855, 17},    {855, 7, -1, 0x00, 855, 17},
    {306, 8, 128, 0x00, 319, 17},   {733, 7, -1, 0x00, 733, 17},    {0, 0, 0, 0x00, 0, 0},
    {612, 4, 0, 0x00, 663, 17},     {977, 5, 300, 0x00, 977, 17},   {977, 7, -1, 0x00, 977, 17},
    {1024, 7, 512, 0x00, 1023, 17}, {733, 5, 300, 0x00, 732, 17},   {733, 7, 300, 0x00, 732, 17},
    {733, 5, 300, 0x00, 733, 17},   {306, 4, 0, 0x00, 336, 17},     {925, 7, 0, 0x00, 925, 17},
    {925, 9, -1, 0x08, 925, 17},    {754, 7, 754, 0x00, 754, 17},   {754, 11, -1, 0x08, 754, 17},
    {699, 7, 256, 0x00, 699, 17},   {823, 10, -1, 0x08, 823, 17},   {918, 7, 918, 0x00, 918, 17},
    {1024, 11, -1, 0x08, 1024, 17}, {1024, 15, -1, 0x08, 1024, 17}, {1024, 5, 1024, 0x00, 1024, 17},
    {612, 2, 128, 0x00, 612, 17},   {1024, 9, -1, 0x08, 1024, 17},  {1024, 8, 512, 0x00, 1024, 17},
    {615, 8, 128, 0x00, 615, 17},   {987, 3, 987, 0x00, 987, 17},   {987, 7, 987, 0x00, 987, 17},
    {820, 6, 820, 0x00, 820, 17},   {977, 5, 977, 0x00, 977, 17},   {981, 5, 981, 0x00, 981, 17},
    {830, 7, 512, 0x00, 830, 17},   {830, 10, -1, 0x08, 830, 17},   {917, 15, -1, 0x08, 918, 17},
    {1224, 15, -1, 0x08, 1223, 17}, {0, 0, 0, 0x00, 0, 0},
};

constexpr std::size_t kTableOffset = 0xE401;
constexpr std::size_t kConfigOffset = 0xE6F5;

void put(std::vector<uint8_t>& rom, std::size_t off, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), rom.begin() + static_cast<std::ptrdiff_t>(off));
}

void put_text(std::vector<uint8_t>& rom, std::size_t off, const char* text) {
  std::memcpy(rom.data() + off, text, std::strlen(text) + 1);
}

}  // namespace

std::vector<uint8_t> builtin_rom() {
  std::vector<uint8_t> rom(0x10000, 0xFF);

  put_text(rom, 0x0000, "GEOMATCH built-in AT compatible ROM BIOS");
  // Setup screen texts.
  put_text(rom, 0x2000, "CMOS SETUP  - Fixed disk parameters -");
  put_text(rom, 0x2040, "Hard disk C: type   Hard disk D: type");
  put_text(rom, 0x2080, "Type 47 is User Defined: enter Cyln, Head, WPcom, LZone, Sect");
  put_text(rom, 0x20D0, "CMOS checksum error - Run SETUP");

  // Power-on entry: CLI, CLD, then a jump to itself.
  put(rom, 0xE05B, {0xFA, 0xFC, 0xEB, 0xFE});

  for (std::size_t i = 0; i < 47; ++i) {
    const DiskType& t = kTypes[i];
    DiskEntry e;
    e.cyls = static_cast<int16_t>(t.cyls);
    e.heads = t.heads;
    e.wpc = t.wpc;
    e.control = t.control;
    e.lzone = static_cast<int16_t>(t.lzone);
    e.spt = t.spt;
    const auto bytes = encode_disk_entry(e);
    std::copy(bytes.begin(), bytes.end(),
              rom.begin() + static_cast<std::ptrdiff_t>(kTableOffset + i * kDiskEntryBytes));
  }
  // The table ends where code resumes: a zero word, then STI and IRET. Read as an entry,
  // no cylinders with 251 heads, which ends the table and counts as no type.
  put(rom, 0xE6F1, {0x00, 0x00, 0xFB, 0xCF});
  // System configuration: length 8, model FCh, submodel 01h, revision 0, features: second
  // interrupt controller, real-time clock, keyboard intercept.
  put(rom, kConfigOffset, {0x08, 0x00, 0xFC, 0x01, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00});

  put(rom, 0xFFF0, {0xEA, 0x5B, 0xE0, 0x00, 0xF0});  // JMP F000:E05B
  std::memcpy(rom.data() + 0xFFF5, "06/15/90", 8);
  rom[0xFFFD] = 0x00;
  rom[0xFFFE] = 0xFC;  // model: AT
  // The last byte makes the ROM sum to zero, as the power-on self test expects.
  uint8_t sum = 0;
  for (std::size_t i = 0; i < 0xFFFF; ++i) sum = static_cast<uint8_t>(sum + rom[i]);
  rom[0xFFFF] = static_cast<uint8_t>(0x100 - sum);
  return rom;
}

}  // namespace gm::machine
