// The drive catalogue listing: every model with its geometry and capacity, custom geometries on
// a second line, and the legend of model-number suffixes. Always on the screen (with page
// pauses when nothing else is chosen), and also to the printer or the listing file.
#include <cstdint>

#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "machine/machine.h"
#include "screens/listing_line.h"
#include "screens/output.h"
#include "screens/screens.h"
#include "services/services.h"
#include "winlib/window.h"

namespace gm::screens {

namespace cat = catalogue;
namespace bt = biostable;

namespace {

constexpr const char* heading[] = {
    "\n                               Quorvex Drives\n\n",
    "Quorvex  Brenmoor                  Write  Landing                       Total\n",
    "model #   model #   cyls  heads   precomp   Zone    sectors   Meg      Sectors\n",
    "________________________________________________________________________________\n",
};

constexpr const char* legend_head[] = {
    "\n  Model extentions:\n",
    "    ext     meaning\n",
    "    none = QX412 MFM interface\n",
    "    r    = QX412 RLL interface\n",
    "    e    = ESDI interface\n",
    "    x    = XT-BUS embedded interface\n",
    "    a    = AT-BUS embedded interface\n",
    "    a/x  = switchable XT or AT embedded interface\n",
    "    n    = SCSI interface\n",
    "    nm   = SCSI interface, Macintosh Compatible Drive\n",
    "    nv   = SCSI interface, Netware Ready Drive\n",
    "    ns   = SCSI interface, Synchronized Spindle\n",
    "    nd   = SCSI differential interface\n",
};
constexpr const char* screen_note =
    "* Note: These Intelligent Drives use Zone Bit Recording, therefore the Sector\n";
constexpr const char* paper_note =
    "\n* Note: These Intelligent drives use Zone Bit Recording, therefore the Sector\n";
constexpr const char* legend_tail =
    "per track value is an average and is rounded down to the next lower integer.\n";

constexpr int screen_page = 22;  // a screen pause when the line count reaches a multiple
constexpr int paper_page = 62;   // a form feed after the line written at a multiple

// A catalogue row the listing shows; the first row that fails ends the listing.
bool listable(const cat::drive_rec& r) {
  return r.heads > 0 && r.heads < 65 && r.cyls > 0 && r.spt > 0 && r.lzone >= 0;
}

// Counts a line written to the screen when it is the only destination, pausing at a page end.
// Returns false when the user left with Esc.
bool count_screen_line() {
  if (!screen_only()) return true;
  if (bt::state.count % screen_page == 0) {
    shell::get_c();
    if (shell::state.quit == 1) return false;
    machine::pc().con_clrscr();
    showdriveheading();
    bt::state.count += 6;
  }
  bt::state.count += 1;
  return true;
}

void paper_line(const listing_line& line) {
  out_print(line.text());
  if (bt::state.count % paper_page == 0) out_print("\f");
  bt::state.count += 1;
}

void add_geometry(listing_line& line, unsigned cyls, unsigned heads, int wpc, int lzone,
                  unsigned spt, char zone_mark, float megs, float sectors) {
  line.add("%4d   %2d    %4d       %4d       %2d%c   %6.1f   %9.0f\n", static_cast<int>(cyls),
           static_cast<int>(heads), wpc, lzone, static_cast<int>(spt), zone_mark,
           static_cast<double>(megs), static_cast<double>(sectors));
}

void screen_legend() {
  for (const char* l : legend_head) to_screen(l);
  to_screen(screen_note);
  to_screen(legend_tail);
}

void paper_legend() {
  for (const char* l : legend_head) out_print(l);
  out_print(paper_note);
  out_print(legend_tail);
}

}  // namespace

void showdriveheading() {
  for (const char* l : heading) to_screen(l);
}

void printdrives() {
  bt::state.count = 6;
  bt::state.end = 0;
  showdriveheading();
  for (const char* l : heading) out_print(l);

  for (int i = 0; bt::state.end == 0; ++i) {
    if (i >= cat::max_drives) break;
    cat::state.dtptr = &cat::drivetype[i];
    const cat::drive_rec& r = *cat::state.dtptr;
    if (!listable(r)) {
      bt::state.end = 1;
      break;
    }
    cat::state.lbas = cat::total_sectors(r.cyls, r.heads, r.spt);
    cat::state.meg = cat::megabytes(cat::state.lbas);
    listing_line model;
    model.add("QX%-7s", r.model);
    model.add("%-10s ", r.oldmodel);
    add_geometry(model, r.cyls, r.heads, r.wpc, r.lzone, r.spt, r.zone_mark, cat::state.meg,
                 cat::state.lbas);
    to_screen(model.text());
    if (!count_screen_line()) return;

    listing_line custom;
    const bool has_custom = r.cheads > 0;
    if (has_custom) {
      cat::state.clbas = cat::total_sectors(r.ccyls, r.cheads, r.cspt);
      cat::state.cmeg = cat::megabytes(cat::state.clbas);
      custom.add("    Custom/User     ");
      add_geometry(custom, r.ccyls, r.cheads, r.cwpc, r.clzone, r.cspt, r.zone_mark,
                   cat::state.cmeg, cat::state.clbas);
      to_screen(custom.text());
      if (!count_screen_line()) return;
    }

    if (!screen_only()) {
      paper_line(model);
      if (has_custom) paper_line(custom);
    }
  }

  if (screen_only()) {
    winlib::cursor(2, 23);
    shell::get_c();
    machine::pc().con_clrscr();
    screen_legend();
    shell::get_c();
  } else {
    out_print("\f");
    paper_legend();
    out_print("\f");
  }
}

}  // namespace gm::screens
