// A headless colour PC with the window library's display detected, and screen helpers the
// window library tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/text_screen.h"
#include "support/harness.h"
#include "winlib/window.h"

namespace gm::winlib::wtest {

inline machine::PcConfig mode(uint8_t video_mode) {
  machine::PcConfig config;
  config.video_mode = video_mode;
  return config;
}

// Every cell's character and attribute, to compare the screen before and after.
using Snapshot = std::vector<uint8_t>;

class ScreenTest : public ::testing::Test {
 protected:
  explicit ScreenTest(std::string_view keys = "", uint8_t video_mode = 3)
      : t(keys, mode(video_mode)) {
    vid_type();
  }

  Snapshot snapshot() { return {t.pc().screen().cells.begin(), t.pc().screen().cells.end()}; }

  // A background where every cell differs from its neighbours, so that a cell copied from the
  // wrong place or left behind shows.
  void paint_background() {
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col)
        write_al(col, row, 0x01 + (col + 3 * row) % 0x7F, 'A' + (col + 7 * row) % 26);
  }

  // Cells outside (left, top)-(right, bottom) that differ between two snapshots.
  static int changed_outside(const Snapshot& a, const Snapshot& b, int left, int top, int right,
                             int bottom) {
    int n = 0;
    for (int row = 0; row < machine::kRows; ++row)
      for (int col = 0; col < machine::kCols; ++col) {
        if (col >= left && col <= right && row >= top && row <= bottom) continue;
        const std::size_t i = machine::cell_offset(col, row);
        if (a[i] != b[i] || a[i + 1] != b[i + 1]) ++n;
      }
    return n;
  }

  std::pair<int, int> cursor_pos() {
    int col = 0;
    int row = 0;
    get_cursor(&col, &row);
    return {col, row};
  }

  test::TestPc t;
};

// A window record with the program's double-line frame.
inline window_rec make_window(int left, int top, int right, int bottom, int border_att = 0x1F,
                              int window_att = 0x17, int fill_ch = ' ') {
  window_rec w{0xBA,
               0xCD,
               0xBA,
               0xCD,
               0xC9,
               0xBB,
               0xC8,
               0xBC,
               static_cast<int16_t>(fill_ch),
               static_cast<int16_t>(border_att),
               static_cast<int16_t>(window_att),
               static_cast<int16_t>(left),
               static_cast<int16_t>(top),
               static_cast<int16_t>(right),
               static_cast<int16_t>(bottom)};
  return w;
}

}  // namespace gm::winlib::wtest
