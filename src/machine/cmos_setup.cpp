#include "machine/cmos_setup.h"

#include <algorithm>
#include <cstdio>

#include "machine/cmos_image.h"

namespace gm::machine {
namespace {

constexpr uint8_t bcd(int v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

std::string time_problem(const ClockTime& t) {
  char why[96];
  if (t.year < 1980 || t.year > 2099) {
    std::snprintf(why, sizeof why, "the year %d is outside 1980 to 2099", t.year);
  } else if (t.month < 1 || t.month > 12) {
    std::snprintf(why, sizeof why, "the month %d is outside 1 to 12", t.month);
  } else if (t.day < 1 || t.day > days_in_month(t.year, t.month)) {
    std::snprintf(why, sizeof why, "day %d does not exist in %04d-%02d", t.day, t.year, t.month);
  } else if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
             t.second > 59) {
    std::snprintf(why, sizeof why, "the time %d:%d:%d is not a time of day", t.hour, t.minute,
                  t.second);
  } else {
    return {};
  }
  return why;
}

// Register 12h holds a nibble per disk; a type of 15 or above is nibble Fh with the type itself
// in 19h (disk 0) or 1Ah (disk 1), as the AT BIOS reads them.
void put_disk_types(std::vector<uint8_t>& b, uint8_t disk0, uint8_t disk1) {
  const auto nibble = [](uint8_t type) { return static_cast<uint8_t>(type >= 15 ? 15 : type); };
  b[0x12] = static_cast<uint8_t>((nibble(disk0) << 4) | nibble(disk1));
  if (disk0 >= 15) b[0x19] = disk0;
  if (disk1 >= 15) b[0x1A] = disk1;
}

uint8_t equipment(const CmosSetup& s) {
  const int drives = (s.drive_a != DisketteType::None) + (s.drive_b != DisketteType::None);
  uint8_t e = static_cast<uint8_t>(static_cast<uint8_t>(s.display) << 4);
  if (drives > 0) e |= static_cast<uint8_t>(((drives - 1) << 6) | 0x01);
  if (s.coprocessor) e |= 0x02;
  return e;
}

// AMI's extended setup: 40h bit 7 marks it valid, 7Eh (high byte) and 7Fh hold the 16-bit sum
// of 41h-53h, the registers its POST adds up before it reports "XCMOS checksum failure".
void put_ami_extended(std::vector<uint8_t>& b) {
  b[0x40] = 0x80;
  unsigned sum = 0;
  for (std::size_t r = 0x41; r <= 0x53; ++r) sum += b[r];
  b[0x7E] = static_cast<uint8_t>(sum >> 8);
  b[0x7F] = static_cast<uint8_t>(sum);
}

}  // namespace

std::string copy_cmos_setup(std::span<const uint8_t> from, std::vector<uint8_t>& to) {
  if (from.size() < kCmosMinSize) return "the image to copy from has fewer than 64 bytes";
  if (to.size() < kCmosMinSize) return "the image to copy into has fewer than 64 bytes";
  if (!cmos_checksum_ok(from)) {
    return "the setup to copy has a wrong checksum: it is no setup a BIOS accepts";
  }
  std::copy(from.begin() + 0x10, from.begin() + 0x2E, to.begin() + 0x10);
  set_cmos_checksum(to);
  return {};
}

int cmos_weekday(int year, int month, int day) {
  // Zeller's congruence, turned to 0 for Sunday.
  if (month < 3) {
    month += 12;
    --year;
  }
  const int k = year % 100, j = year / 100;
  const int h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0: Saturday
  return (h + 6) % 7 + 1;
}

std::string cmos_setup_problem(const CmosSetup& s) {
  char why[96];
  if (!cmos_size_for_new_image(s.size)) {
    std::snprintf(why, sizeof why, "a CMOS image of %zu bytes (64, 128, 256 or 512 expected)",
                  s.size);
    return why;
  }
  if (s.ami_extended && s.size < 128) return "the AMI extended setup needs 128 bytes of CMOS";
  if (static_cast<uint8_t>(s.drive_a) > 4 || static_cast<uint8_t>(s.drive_b) > 4) {
    return "a diskette type outside 0 to 4";
  }
  if (s.base_kib > 640 || s.base_kib == 0) {
    std::snprintf(why, sizeof why, "base memory of %u KiB (1 to 640 expected)", s.base_kib);
    return why;
  }
  if (static_cast<uint8_t>(s.display) > 3) return "a display kind outside 0 to 3";
  return time_problem(s.time);
}

std::vector<uint8_t> cmos_setup_contents(const CmosSetup& s) {
  std::vector<uint8_t> b(s.size, 0);
  const ClockTime& t = s.time;
  b[0x00] = bcd(t.second);
  b[0x02] = bcd(t.minute);
  b[0x04] = bcd(t.hour);
  b[0x06] = static_cast<uint8_t>(cmos_weekday(t.year, t.month, t.day));
  b[0x07] = bcd(t.day);
  b[0x08] = bcd(t.month);
  b[0x09] = bcd(t.year % 100);
  b[0x0A] = 0x26;  // 32.768 kHz time base (divider 010b), 1024 Hz periodic rate
  b[0x0B] = 0x02;  // 24-hour, BCD: the mode the BIOS's time services read
  b[0x0D] = 0x80;  // valid RAM and time
  b[0x0E] = 0x00;  // diagnostic status: nothing failed
  b[0x10] = static_cast<uint8_t>((static_cast<uint8_t>(s.drive_a) << 4) |
                                 static_cast<uint8_t>(s.drive_b));
  put_disk_types(b, s.disk0_type, s.disk1_type);
  b[0x14] = equipment(s);
  b[0x15] = static_cast<uint8_t>(s.base_kib);
  b[0x16] = static_cast<uint8_t>(s.base_kib >> 8);
  b[0x17] = static_cast<uint8_t>(s.extended_kib);
  b[0x18] = static_cast<uint8_t>(s.extended_kib >> 8);
  set_cmos_checksum(b);
  b[0x30] = b[0x17];  // what the POST counts; every BIOS writes it again at power-on
  b[0x31] = b[0x18];
  b[0x32] = bcd(t.year / 100);
  if (s.ami_extended) put_ami_extended(b);
  return b;
}

}  // namespace gm::machine
