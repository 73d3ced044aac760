// Whole-program checks: the listings' printer and file layouts built from facts that do not
// come from the program (the drive-type table file, the bytes of a ROM image).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "machine/disk_entry.h"
#include "support/files.h"

namespace gm::test {

// Text as a DOS text file or the printer holds it: every line feed after a carriage return.
inline std::string dos_text(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// One listed BIOS drive type: its number and the raw table values the listing shows.
struct ListedType {
  int n = 0;
  int cyls = 0, heads = 0, wpc = 0, lzone = 0, spt = 0;
};

// A listing: the listed types and how many entries the table has up to its end (the numbers
// of page breaks count unlisted entries too).
struct TypeTable {
  std::vector<ListedType> listed;
  int last = 0;  // number of the last entry before the one that ends the table
};

// The types of ../shared/data/at-drive-types.tsv (type, cyls, heads, rwc, wpc, ecc, control,
// timeouts, lzone, spt, reserved), all of them listed.
inline TypeTable tsv_types(const std::string& path) {
  TypeTable t;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.rfind("type", 0) == 0) continue;
    std::istringstream f(line);
    ListedType e;
    int rwc = 0, ecc = 0;
    std::string control;
    f >> e.n >> e.cyls >> e.heads >> rwc >> e.wpc >> ecc >> control;
    std::string timeouts;
    f >> timeouts >> e.lzone >> e.spt;
    t.listed.push_back(e);
    t.last = e.n;
  }
  return t;
}

// The types of a ROM image mapped to end at FFFFFh, walked from the type-1 entry at the
// physical address type1 by the table rules: plausible entries are listed under their number,
// an implausible one keeps its number unlisted, the entry that ends the table is not listed,
// and the walk stops at the end of the 64 KiB segment.
inline TypeTable rom_types(const std::vector<uint8_t>& image, uint32_t type1) {
  const uint32_t base = 0x100000u - static_cast<uint32_t>(image.size());
  const uint32_t segment = type1 & 0xF0000u;
  auto entry = [&](uint32_t p) {
    std::array<uint8_t, machine::kDiskEntryBytes> b{};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = image.at(p + i - base);
    return machine::decode_disk_entry(b);
  };
  auto plausible = [](const machine::DiskEntry& e) {
    return e.heads < 100 && e.cyls >= 0 && e.lzone >= 0 && e.control <= 0x20;
  };
  auto ends = [](const machine::DiskEntry& e) {
    return e.control > 0x20 ||
           (e.cyls == 0 && (e.control > 0 || e.heads > 0 || e.spt > 0 || e.lzone > 0));
  };
  TypeTable t;
  for (uint32_t p = type1, n = 1;; p += machine::kDiskEntryBytes, ++n) {
    const machine::DiskEntry e = entry(p);
    if (plausible(e))
      t.listed.push_back(
          {static_cast<int>(n), static_cast<uint16_t>(e.cyls), e.heads, e.wpc, e.lzone, e.spt});
    t.last = static_cast<int>(n);
    if (p + machine::kDiskEntryBytes - segment > machine::kLastDiskEntry ||
        ends(entry(p + machine::kDiskEntryBytes)))
      break;
  }
  return t;
}

inline float sectors_of(int cyls, int heads, int spt) {
  return static_cast<float>(static_cast<long>(cyls) * heads * spt);
}
inline float megabytes_of(float sectors) { return sectors * 512.0f / 1000000.0f; }

// A BIOS type line as the printer and a file get it (without the DOS line end).
inline std::string printer_type_line(const ListedType& e) {
  const float total = sectors_of(e.cyls, e.heads, e.spt);
  char line[128];
  std::snprintf(line, sizeof line,
                "  %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f\n", e.n,
                e.cyls, e.heads, e.wpc, e.lzone, e.spt, static_cast<double>(megabytes_of(total)),
                static_cast<double>(total));
  return line;
}

// The same line as the screen shows it (one blank more in front, no line end).
inline std::string screen_type_line(const ListedType& e) {
  const std::string printed = printer_type_line(e);
  return std::string(" ").append(printed, 0, printed.size() - 1);
}

// The BIOS table listing as the printer and a file receive it.
inline std::string type_listing_file(const TypeTable& t) {
  std::string s =
      "\n                           BIOS Drive Types\n\n"
      "   Drive                     Write      Landing                           Total\n"
      "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\n" +
      std::string(80, '_') + "\n";
  std::size_t next = 0;
  for (int n = 1; n <= t.last; ++n) {
    if (next < t.listed.size() && t.listed[next].n == n) s += printer_type_line(t.listed[next++]);
    if (n != t.last && ((n % 55 == 0 && n != 55) || n == 50)) s += "\f";
  }
  s += "\f";
  return dos_text(s);
}

// The lines of the catalogue listing, model and custom lines in order, without line ends.
inline std::vector<std::string> catalogue_lines() {
  std::vector<std::string> lines;
  for (const catalogue::drive_rec& d : catalogue::drivetype) {
    if (!(d.heads > 0 && d.heads < 65 && d.cyls > 0 && d.spt > 0 && d.lzone >= 0)) break;
    char line[160];
    const float total = sectors_of(d.cyls, d.heads, d.spt);
    std::snprintf(line, sizeof line,
                  "QX%-7.11s%-10.11s %4d   %2d    %4d       %4d       %2d%c   %6.1f   %9.0f",
                  d.model, d.oldmodel, d.cyls, d.heads, d.wpc, d.lzone, d.spt, d.zone_mark,
                  static_cast<double>(megabytes_of(total)), static_cast<double>(total));
    lines.push_back(line);
    if (d.cheads > 0) {
      const float ctotal = sectors_of(d.ccyls, d.cheads, d.cspt);
      std::snprintf(line, sizeof line,
                    "    Custom/User     %4d   %2d    %4d       %4d       %2d%c   %6.1f   %9.0f",
                    d.ccyls, d.cheads, d.cwpc, d.clzone, d.cspt, d.zone_mark,
                    static_cast<double>(megabytes_of(ctotal)), static_cast<double>(ctotal));
      lines.push_back(line);
    }
  }
  return lines;
}

// The catalogue listing as the printer and a file receive it: one form feed after the line
// written at each multiple of 62 of the line counter (which starts at 6 for the heading),
// then a form feed, the legend and a last form feed.
inline std::string catalogue_listing_file() {
  std::string s =
      "\n                               Quorvex Drives\n\n"
      "Quorvex  Brenmoor                  Write  Landing                       Total\n"
      "model #   model #   cyls  heads   precomp   Zone    sectors   Meg      Sectors\n" +
      std::string(80, '_') + "\n";
  long count = 6;
  for (const std::string& line : catalogue_lines()) {
    s += line + "\n";
    if (count % 62 == 0) s += "\f";
    ++count;
  }
  s += "\f";
  s += "\n  Model extentions:\n"
       "    ext     meaning\n"
       "    none = QX412 MFM interface\n"
       "    r    = QX412 RLL interface\n"
       "    e    = ESDI interface\n"
       "    x    = XT-BUS embedded interface\n"
       "    a    = AT-BUS embedded interface\n"
       "    a/x  = switchable XT or AT embedded interface\n"
       "    n    = SCSI interface\n"
       "    nm   = SCSI interface, Macintosh Compatible Drive\n"
       "    nv   = SCSI interface, Netware Ready Drive\n"
       "    ns   = SCSI interface, Synchronized Spindle\n"
       "    nd   = SCSI differential interface\n"
       "\n* Note: These Intelligent drives use Zone Bit Recording, therefore the Sector\n"
       "per track value is an average and is rounded down to the next lower integer.\n";
  s += "\f";
  return dos_text(s);
}

}  // namespace gm::test
