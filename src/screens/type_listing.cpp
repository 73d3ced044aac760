// The BIOS drive-type listing: one line per type of the fixed-disk parameter table in ROM, on
// the screen (with page pauses when nothing else is chosen) and also to the printer or the
// listing file.
#include <cstdint>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "machine/machine.h"
#include "screens/listing_line.h"
#include "screens/output.h"
#include "screens/screens.h"
#include "shell/services.h"

namespace gm::screens {

namespace cat = catalogue;
namespace bt = biostable;

namespace {

constexpr const char* screen_heading[] = {
    "\n                            BIOS Drive Types\n\n",
    "  Drive                       Write     Landing                           Total\n",
    "  Type      cyls    heads    precomp     Zone     sectors     Meg        Sectors\n",
    "  ______________________________________________________________________________\n",
};

constexpr const char* paper_heading[] = {
    "\n                           BIOS Drive Types\n\n",
    "   Drive                     Write      Landing                           Total\n",
    "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\n",
    "________________________________________________________________________________\n",
};

constexpr int screen_page = 16;          // types per screen page
constexpr uint16_t last_entry = 0xFFF0;  // offset of the last entry that fits in a segment

// Whether the table ends after the entry at p: the next entry would not lie wholly inside the
// segment, or it is the entry that closes the table.
bool table_ends_after(machine::FarPtr p) {
  if (p.off > last_entry - 16) return true;
  const machine::FarPtr next = {p.seg, static_cast<uint16_t>(p.off + 16)};
  return bt::ends_table(bt::read_type(next));
}

void list_entry(int n, const bt::bios_type_rec& e) {
  cat::lbas = cat::total_sectors(static_cast<uint16_t>(e.cyls), e.heads, e.spt);
  cat::meg = cat::megabytes(cat::lbas);
  const auto megs = static_cast<double>(cat::meg);
  const auto sectors = static_cast<double>(cat::lbas);
  listing_line line;
  line.add("   %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f\n", n, e.cyls,
           e.heads, e.wpc, e.lzone, e.spt, megs, sectors);
  to_screen(line.text());
  if (screen_only()) return;
  line.clear();
  line.add("  %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f\n", n, e.cyls,
           e.heads, e.wpc, e.lzone, e.spt, megs, sectors);
  out_print(line.text());
}

}  // namespace

void showtypeheading() {
  machine::pc().con_clrscr();
  for (const char* l : screen_heading) to_screen(l);
}

void printtypes() {
  // The type number counts every entry, listed or not, so it is always the BIOS's own number.
  // It is wider than a CMOS type byte so that a long table never repeats a number.
  int n = 1;
  bt::typeptr = bt::start_type_ptr;
  bt::end = 0;
  shell::quit = 0;

  showtypeheading();
  for (const char* l : paper_heading) out_print(l);

  bool left_with_esc = false;
  if (!bt::start_type_ptr.null()) {
    while (bt::end == 0) {
      const bt::bios_type_rec e = bt::read_type(bt::typeptr);
      if (bt::plausible(e)) list_entry(n, e);
      if (table_ends_after(bt::typeptr)) bt::end = 1;
      if (bt::end == 1) break;
      if (screen_only() && n % screen_page == 0) {
        shell::get_c();
        if (shell::quit == 1) {
          left_with_esc = true;
          break;
        }
        showtypeheading();
      }
      if ((n % 55 == 0 && n != 55) || n == 50) out_print("\f");
      bt::typeptr.off = static_cast<uint16_t>(bt::typeptr.off + 16);
      ++n;
    }
  }

  if (!screen_only()) {
    out_print("\f");
  } else if (!left_with_esc) {
    shell::get_c();
  }
}

}  // namespace gm::screens
