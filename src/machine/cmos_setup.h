// A complete AT setup in CMOS, as the BIOS's own setup program leaves it: an image that a real
// AT BIOS accepts at power-on without a setup error or a checksum failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gm::machine {

// A diskette drive's type, one nibble of register 10h (drive A high, drive B low).
enum class DisketteType : uint8_t { None = 0, K360 = 1, M1200 = 2, K720 = 3, M1440 = 4 };

// The display adapter, bits 5-4 of the equipment byte 14h.
enum class DisplayKind : uint8_t { EgaVga = 0, Colour40 = 1, Colour80 = 2, Mono = 3 };

// A date and a time of day, as a calendar shows them (the image holds them in BCD).
struct ClockTime {
  int year = 1990;  // 1980 to 2099
  int month = 1;
  int day = 1;
  int hour = 12;
  int minute = 0;
  int second = 0;
};

struct CmosSetup {
  std::size_t size = 64;  // 64, 128, 256 or 512 bytes
  DisketteType drive_a = DisketteType::M1440;
  DisketteType drive_b = DisketteType::None;
  uint16_t base_kib = 640;    // conventional memory, at most 640
  uint16_t extended_kib = 0;  // memory above 1 MiB
  DisplayKind display = DisplayKind::EgaVga;
  bool coprocessor = false;  // an 80287 (or 387) fitted
  ClockTime time;
  uint8_t disk0_type = 0;  // fixed disk types, 0 for none
  uint8_t disk1_type = 0;
  // The extended setup of AMI boards with a 128-byte CMOS (40h-7Fh, with its own sum).
  bool ami_extended = false;
};

// Why setup cannot be written as an image, one line naming the setting; empty when it can.
std::string cmos_setup_problem(const CmosSetup& setup);

// The image of setup, which must have no problem: the clock (BCD, 24-hour), status registers
// A-D, a clean diagnostic status, the diskette types, fixed disk types (15 and above as nibble
// Fh and the type in 19h/1Ah), equipment, base and extended memory (also in 30h/31h, as the
// POST counts it), the checksum in 2Eh/2Fh, the century, and the AMI extended setup where
// asked. Every other byte is zero.
std::vector<uint8_t> cmos_setup_contents(const CmosSetup& setup);

// Moves a setup between images: registers 10h-2Dh of from into to, with the checksum of to
// made again. Returns why it cannot (an image shorter than 64 bytes, a setup in from whose
// checksum is wrong), and then leaves to as it was; empty when done.
std::string copy_cmos_setup(std::span<const uint8_t> from, std::vector<uint8_t>& to);

// Day of the week of a date, 1 for Sunday to 7 for Saturday (register 06h).
int cmos_weekday(int year, int month, int day);

}  // namespace gm::machine
