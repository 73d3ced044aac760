// The picture screens: full-screen images copied into text video memory, with the key waits
// around them, and the program's heading lines.
#include "screens/pictures.h"

#include <cstddef>
#include <cstdint>

#include "machine/machine.h"
#include "machine/text_screen.h"
#include "screens/screens.h"
#include "services/services.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::screens {

using machine::pc;

namespace {

// Copies an image byte by byte into the text screen from its first cell, without waiting for
// the display retrace.
void draw_image(const uint8_t* image, std::size_t size) {
  const machine::FarPtr base = shell::state.screenbase;
  for (std::size_t i = 0; i < size; ++i)
    pc().pokeb(base.seg, static_cast<uint16_t>(base.off + i), image[i]);
}

}  // namespace

void showtitle() {
  pc().con_clrscr();
  draw_image(GM120, gm120_size);
  shell::waitc();
}

void showcredits() {
  pc().con_clrscr();
  system::checksum();  // returns only when the catalogue is intact
  draw_image(CREDANSI, credansi_size);
  shell::waitc();
  pc().con_clrscr();
}

void showsubtitle() {
  pc().con_gotoxy(1, 2);
  pc().std_write("                              GEOMATCH.EXE  ver 1.2                  \n");
  pc().std_write(
      "            (c) Copyright 1989-1991 Quorvex Corporation.  All rights reserved.\n");
}

void display_quorvexs() {
  pc().con_clrscr();
  draw_image(BCKGRND, bckgrnd_size);
}

void showlogo() {
  // Four rows of 39 cells go to rows 2-5 from column 5: 78 bytes a row, then the destination
  // skips to the same column of the next row.
  constexpr std::size_t row_bytes = 78;
  const machine::FarPtr base = shell::state.screenbase;
  for (int k = 0; k < 4; ++k)
    for (std::size_t i = 0; i < row_bytes; ++i)
      pc().pokeb(base.seg, static_cast<uint16_t>(base.off + machine::cell_offset(5, 2 + k) + i),
                 LOGO[row_bytes * static_cast<std::size_t>(k) + i]);
}

int display_model_info(int /*index*/) {
  pc().con_clrscr();
  draw_image(MODEL, model_size);
  winlib::cursor(5, 24);
  shell::get_c();
  display_quorvexs();
  return 0;
}

void display_adios() { draw_image(CLOSING, closing_size); }

}  // namespace gm::screens
