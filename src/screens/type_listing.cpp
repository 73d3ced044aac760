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
#include "services/services.h"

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

// Printed once at the start of a listing; later form feeds are not followed by a new heading.
constexpr const char* paper_heading[] = {
    "\n                           BIOS Drive Types\n\n",
    "   Drive                     Write      Landing                           Total\n",
    "   Type    Cyls    Heads    Precomp      Zone    Sectors     Meg         Sectors\n",
    "________________________________________________________________________________\n",
};

constexpr int screen_page = 16;  // types per screen page

// Leaves this type's sector total and megabytes in the catalogue state, overwriting what was
// there. The total must be computed first because the megabytes derive from it.
void list_entry(int n, const bt::bios_type_rec& e) {
  cat::state.lbas = cat::total_sectors(static_cast<uint16_t>(e.cyls), e.heads, e.spt);
  cat::state.meg = cat::megabytes(cat::state.lbas);
  const auto megs = static_cast<double>(cat::state.meg);
  const auto sectors = static_cast<double>(cat::state.lbas);
  listing_line line;
  line.add("   %2d      %4d      %2d       %4d       %4d       %2d     %6.2f    %9.0f\n", n, e.cyls,
           e.heads, e.wpc, e.lzone, e.spt, megs, sectors);
  to_screen(line.text());
  if (screen_only()) return;
  line.clear();
  // The same columns as on the screen, with a left margin one space narrower.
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
  shell::state.quit = 0;

  showtypeheading();
  for (const char* l : paper_heading) out_print(l);

  bool left_with_esc = false;
  bt::walk_listing([&](int n, const bt::bios_type_rec& e, bool last) {
    // An implausible entry prints nothing but its number still counts, so a page spans 16 type
    // numbers, perhaps fewer lines.
    if (bt::plausible(e)) list_entry(n, e);
    // Ends before the page checks: with 16 types on screen, the final wait below is the only
    // pause, and no empty page follows.
    if (last) return false;
    if (screen_only() && n % screen_page == 0) {
      shell::get_c();
      // get_c clears quit before it waits, so 1 here means Esc at this pause.
      if (shell::state.quit == 1) {
        left_with_esc = true;
        return false;
      }
      showtypeheading();
    }
    // Form feeds follow types 50, 110, 165 and so on; 55 is skipped, since the page was already
    // broken at 50.
    if ((n % 55 == 0 && n != 55) || n == 50) out_print("\f");
    return true;
  });

  if (!screen_only()) {
    out_print("\f");
  } else if (!left_with_esc) {
    // Holds the last page until a key; after Esc at a page pause, a second wait would be
    // redundant.
    shell::get_c();
  }
}

}  // namespace gm::screens
