// A text screen for the tests of what shows one (dumps, terminal text, pictures): every cell a
// blank in 07h until a test puts its own cells.
#pragma once

#include <array>
#include <cstdint>

#include "machine/frontend.h"
#include "machine/text_screen.h"

namespace gm::test {

struct BlankScreen {
  BlankScreen() {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  void put(int col, int row, uint8_t ch, uint8_t attr) {
    cells[machine::cell_offset(col, row)] = ch;
    cells[machine::cell_offset(col, row) + 1] = attr;
  }
  [[nodiscard]] machine::ScreenView view(uint8_t mode = 3) const {
    machine::ScreenView v{cells};
    v.mode = mode;
    return v;
  }
  std::array<uint8_t, machine::kScreenBytes> cells{};
};

}  // namespace gm::test
