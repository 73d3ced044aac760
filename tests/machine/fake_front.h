// A front end for machine tests: keys from a queue, and a record of every pause and every
// speaker change the machine asked for.
#pragma once

#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/emulated_pc.h"
#include "machine/text_screen.h"
#include "support/files.h"

namespace gm::test {

class FakeFront final : public machine::FrontEnd {
 public:
  std::deque<uint8_t> keys;
  bool waiting = false;
  std::vector<int> pauses_ms;
  std::vector<int> speaker_hz;

  std::optional<uint8_t> read_key(const machine::ScreenView&) override {
    if (keys.empty()) return std::nullopt;
    uint8_t k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return waiting; }
  void pause(const machine::ScreenView&, int ms) override { pauses_ms.push_back(ms); }
  void speaker(int hz) override { speaker_hz.push_back(hz); }
};

// A machine on the fake front end, built from a config.
struct Rig {
  explicit Rig(machine::PcConfig config = {}) : pc(std::move(config), front) {}
  FakeFront front;
  machine::EmulatedPc pc;

  [[nodiscard]] std::string text(int col, int row, int len) const {
    std::string s;
    for (int i = 0; i < len; ++i)
      s.push_back(static_cast<char>(machine::cell_at(pc.screen().cells, col + i, row).ch));
    return s;
  }
  [[nodiscard]] uint8_t attr(int col, int row) const {
    return machine::cell_at(pc.screen().cells, col, row).attr;
  }
};

inline std::string read_text(const std::string& path) {
  std::vector<uint8_t> b = read_bytes(path);
  return {b.begin(), b.end()};
}

}  // namespace gm::test
