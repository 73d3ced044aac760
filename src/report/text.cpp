// The report as text: one section per answer, the types in the columns of the BIOS listing.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "report/report.h"

namespace gm::report {

namespace bt = biostable;

std::string far_text(machine::FarPtr p) {
  char s[16];
  std::snprintf(s, sizeof s, "%04X:%04X", unsigned{p.seg}, unsigned{p.off});
  return s;
}

namespace {

std::string table_text(const Analysis& a) {
  if (!a.at_class) return "not searched: not an AT-class machine (the screens search it after o)";
  switch (a.search) {
    case bt::TableSearch::type1:
      return "type 1 (306/4/17) at " + far_text(a.table) + ", " + std::to_string(a.num_types) +
             " types";
    case bt::TableSearch::fallback:
      return "type 1 found by the search for 615/4/17 at " + far_text(a.table) + ", " +
             std::to_string(a.num_types) + " types";
    case bt::TableSearch::not_found:
      break;
  }
  return "not found (neither a 306/4/17 nor a 615/4/17 entry in E000 or F000)";
}

std::string custom_text(const Analysis& a) {
  if (!a.at_class) return "not searched: not an AT-class machine";
  if (!a.custom) return "NOT FOUND";
  return "Detected: \"" + std::string(a.custom->text) + "\" at " + far_text(a.custom->where);
}

void type_columns(std::string& out, int n, const bt::bios_type_rec& e) {
  out += formatted("  %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f\n", n,
                   e.cyls, e.heads, e.wpc, e.lzone, e.spt, static_cast<double>(megabytes(e)),
                   static_cast<double>(sectors(e)));
}

std::string best_text(const Answer& r) {
  char s[80];
  switch (r.rule) {
    case bt::TypeRule::scsi:
      return "SET TO TYPE 0 OR NOT INSTALLED";
    case bt::TypeRule::xt_bus:
      return "no BIOS type (XT bus)";
    case bt::TypeRule::search:
      break;
  }
  if (r.type == 0) return "No Acceptable Drive Type Found";
  std::snprintf(s, sizeof s, "%3d %5d %3d %3d %8.2f", r.type, r.entry.cyls, r.entry.heads,
                r.entry.spt, static_cast<double>(megabytes(r.entry)));
  return s;
}

}  // namespace

std::string formatted(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

std::string text(const Analysis& a, const Request& request, const Source& source) {
  std::string out;
  out += formatted("Machine              %s\n", source.machine.c_str());
  out += formatted("Computer type       %s\n", a.probe.class_text);
  if (a.probe.dated) {
    out += formatted("BIOS date            %s%s\n", a.probe.date,
                     a.probe.upgrade ? "  BIOS Upgrade May be Required!" : "");
  } else {
    out += "BIOS date            none at F000:FFF5\n";
  }
  out += formatted("Drive type table     %s\n", table_text(a).c_str());
  out += formatted("User-definable type  %s\n", custom_text(a).c_str());

  if (!a.types.empty()) {
    out +=
        "\n                           BIOS Drive Types\n\n"
        "   Drive                     Write      Landing                           Total\n"
        "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\n"
        "________________________________________________________________________________\n";
    for (const ListedType& t : a.types) type_columns(out, t.type, t.entry);
  }

  if (a.cmos) {
    out += formatted("\nCMOS image           %s", source.cmos_file.c_str());
    if (source.cmos_size) out += formatted(", %zu bytes", *source.cmos_size);
    if (source.cmos_checksum_ok)
      out += *source.cmos_checksum_ok ? ", checksum valid" : ", checksum INVALID";
    out +=
        "\n   Drive                     Write      Landing                           Total\n"
        "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\n";
    for (int d = 0; d < 2; ++d) {
      out += formatted("Drive %d:\n", d);
      if (a.drives[d].type <= 0) {
        out += "  NOT ATTACHED!\n";
      } else {
        type_columns(out, a.drives[d].type, a.drives[d].entry);
      }
    }
  }

  out += "\nBest standard type";
  if (!request.geometry_from.empty()) out += " for " + request.geometry_from;
  out += "\n";
  out += "Quorvex   Brenmoor   Interface   Cyls Hds Spt      Meg  Type  Cyls Hds Spt      Meg\n";
  for (const Answer& r : a.answers) {
    out += formatted("%-9s %-10s %-10s %5u %3u %3u %8.2f  %s\n", r.model.c_str(),
                     r.brenmoor.c_str(), r.interface.c_str(), r.cyls, r.heads, r.spt,
                     static_cast<double>(catalogue::megabytes(r.sectors)), best_text(r).c_str());
  }
  return out;
}

}  // namespace gm::report
