// The report as text: the answer first (the best type for the drive asked about, or a table of
// them), then the machine, its type table in the columns of the BIOS listing, and CMOS. Texts
// from outside (file names, ROM bytes) are shown with their terminal controls escaped.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "catalogue/catalogue.h"
#include "machine/printable.h"
#include "report/disk.h"
#include "report/report.h"

namespace gm::report {

namespace bt = biostable;
using machine::printable;

// Four digits each, zeros in front: offset 25 in segment F000 gives "F000:0019".
std::string far_text(machine::FarPtr p) {
  char s[16];
  std::snprintf(s, sizeof s, "%04X:%04X", unsigned{p.seg}, unsigned{p.off});
  return s;
}

namespace {

// The class is tested first because search starts as not_found: without the test, a machine that
// was never searched would read as one whose table is missing. The address is printed only for the
// two results that found a table.
std::string table_text(const Analysis& a) {
  if (!a.at_class) return "not searched: not an AT-class machine (the screens search it after o)";
  const std::string counted = std::to_string(a.num_types) + " types (" +
                              std::to_string(a.real_types) + " of them real drive types)";
  switch (a.search) {
    case bt::TableSearch::type1:
      return "type 1 (306/4/17) at " + far_text(a.table) + ", " + counted;
    case bt::TableSearch::fallback:
      return "type 1 found by the search for 615/4/17 at " + far_text(a.table) + ", " + counted;
    case bt::TableSearch::not_found:
      break;
  }
  return "not found (neither a 306/4/17 nor a 615/4/17 entry in E000 or F000)";
}

// An empty custom can also mean that no search was made, so the class again decides first.
std::string custom_text(const Analysis& a) {
  if (!a.at_class) return "not searched: not an AT-class machine";
  if (!a.custom) return "NOT FOUND";
  return "Detected: \"" + printable(a.custom->text) + "\" at " + far_text(a.custom->where);
}

// A row in the columns of the BIOS listing; real: the last column, "yes" or "no", or none.
void type_columns(std::string& out, int n, const bt::bios_type_rec& e, const char* real = "") {
  // The widths belong to the headings in text(), which has one set with the Real column and one
  // without; change them together.
  out += formatted("  %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f", n,
                   e.cyls, e.heads, e.wpc, e.lzone, e.spt, static_cast<double>(megabytes(e)),
                   static_cast<double>(sectors(e)));
  if (*real != '\0') out += formatted("  %4s", real);
  out += '\n';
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
  // While the values fit their widths this takes 25 characters (3, 5, 3, 3 and 8, with four
  // blanks), within the column that answers() gives it.
  std::snprintf(s, sizeof s, "%3d %5d %3d %3d %8.2f", r.type, r.entry.cyls, r.entry.heads,
                r.entry.spt, static_cast<double>(megabytes(r.entry)));
  return s;
}

// The answer for one drive in words: "type 46 (1224 cylinders, 15 heads, ...)".
std::string answer_sentence(const Answer& r) {
  // The same order of cases as in best_text, so that the sentence and the table row of one drive
  // agree.
  switch (r.rule) {
    case bt::TypeRule::scsi:
      return "none: a SCSI drive is set to type 0 or not installed";
    case bt::TypeRule::xt_bus:
      return "none: a drive of the XT bus takes no BIOS type";
    case bt::TypeRule::search:
      break;
  }
  if (r.type == 0) return "No Acceptable Drive Type Found";
  // The cylinders are taken as 16 unsigned bits, so FFFF prints as 65535 and not as a negative
  // number.
  return formatted("type %d (%u cylinders, %u heads, %u sectors per track, %.2f MB)", r.type,
                   unsigned{static_cast<uint16_t>(r.entry.cyls)}, unsigned{r.entry.heads},
                   unsigned{r.entry.spt}, static_cast<double>(megabytes(r.entry)));
}

// Whom the answers are for.
std::string asked_about(const Request& request) {
  // A geometry's origin wins over a model when both are given. Both come from outside and are
  // escaped here, so callers add the result as it is.
  if (!request.geometry_from.empty()) return printable(request.geometry_from);
  if (!request.model.empty()) return "the model " + printable(request.model);
  return "each catalogue model";
}

void answers(std::string& out, const Analysis& a, const Request& request) {
  // Without answers the whole section is left out, its heading too.
  if (a.answers.empty()) return;
  const std::string whom = asked_about(request);
  // A single answer is put in words in the heading line, and its table row still follows.
  if (a.answers.size() == 1) {
    out += "Best standard type for " + whom + ": " + answer_sentence(a.answers.front()) + "\n";
  } else {
    out += "Best standard type for " + whom + "\n";
  }
  out +=
      "Quorvex   Brenmoor   Interface   Cyls Hds Spt      Meg  Type  Cyls Hds Spt      Meg"
      "     Feature\n";
  for (const Answer& r : a.answers) {
    // The two longest fixed texts of best_text have exactly 30 characters, the width of their
    // column; a longer one would push the feature out from under its heading. The interface and
    // feature are string views, which need not end in a zero byte, so their lengths are passed. An
    // empty feature leaves the row ending in padding, which is trimmed before the line end.
    out += formatted("%-9s %-10s %-10.*s %5u %3u %3u %8.2f  %-30s  %.*s", r.model.c_str(),
                     r.brenmoor.c_str(), static_cast<int>(r.interface.size()), r.interface.data(),
                     r.cyls, r.heads, r.spt, static_cast<double>(catalogue::megabytes(r.sectors)),
                     best_text(r).c_str(), static_cast<int>(r.feature.size()), r.feature.data());
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += '\n';
    // The translation is an alternative to the standard type above it, so it is shown even where
    // no standard type was found.
    if (r.custom) {
      const bt::bios_type_rec& c = *r.custom;
      out += formatted(
          "          or the user-definable type with the custom translation %u/%u/%u (%.2f MB)\n",
          unsigned{static_cast<uint16_t>(c.cyls)}, unsigned{c.heads}, unsigned{c.spt},
          static_cast<double>(megabytes(c)));
    }
  }
  out += '\n';
}

}  // namespace

// Formats twice: the first pass only measures, the second writes into a string of that size. The
// first uses up args, so the second needs its own copy. "%d MB" with 40 measures 5 characters.
std::string formatted(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative result means that formatting failed; it counts as 0 and gives an empty string.
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  // The size passed includes the closing zero, which lands on the string's own terminator.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

std::string text(const Analysis& a, const Request& request, const Source& source) {
  std::string out;
  answers(out, a, request);
  out += "Machine              " + printable(source.machine) + "\n";
  out += formatted("Computer type       %s\n", printable(a.probe.class_text).c_str());
  // The upgrade advice is printed only beside a date; without one, upgrade is not looked at.
  if (a.probe.dated) {
    out += formatted("BIOS date            %s%s\n", printable(a.probe.date).c_str(),
                     a.probe.upgrade ? "  BIOS Upgrade May be Required!" : "");
  } else {
    out += "BIOS date            none at F000:FFF5\n";
  }
  out += formatted("Drive type table     %s\n", table_text(a).c_str());
  out += formatted("User-definable type  %s\n", custom_text(a).c_str());

  // The list can be empty although types were counted; the line from table_text above still gives
  // the counts.
  if (!a.types.empty()) {
    out +=
        "\n                           BIOS Drive Types\n\n"
        "   Drive                     Write      Landing                           Total\n"
        "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors  Real\n"
        "______________________________________________________________________________________\n";
    for (const ListedType& t : a.types) type_columns(out, t.type, t.entry, t.real ? "yes" : "no");
  }

  if (a.cmos) {
    out += "\nCMOS image           " + printable(source.cmos_file);
    // Size and checksum are each optional: an unknown one adds nothing to the line, so a checksum
    // that was not determined is not shown as invalid.
    if (source.cmos_size) out += formatted(", %zu bytes", *source.cmos_size);
    if (source.cmos_checksum_ok)
      out += *source.cmos_checksum_ok ? ", checksum valid" : ", checksum INVALID";
    out +=
        "\n   Drive                     Write      Landing                           Total\n"
        "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\n";
    // Both drives get their heading, attached or not. A type of 0 or below has no parameters to
    // show.
    for (int d = 0; d < 2; ++d) {
      out += formatted("Drive %d:\n", d);
      if (a.drives[d].type <= 0) {
        out += "  NOT ATTACHED!\n";
      } else {
        // No value is passed for the Real column, which the headings above do not have either.
        type_columns(out, a.drives[d].type, a.drives[d].entry);
      }
    }
  }
  disk_text(out, a, request);
  return out;
}

}  // namespace gm::report
