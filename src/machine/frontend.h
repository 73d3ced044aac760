// What the emulated PC needs from the host to show its screen and get its keys: the terminal
// (ncursesw) or headless (key script, screen dump).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "machine/text_screen.h"

namespace gm::machine {

// The visible text screen, as in video memory (machine/text_screen.h).
struct ScreenView {
  ScreenCells cells;
  uint8_t mode = 3;            // 2, 3 or 7
  uint8_t cursor_row = 0;      // 25 or more: parked below the screen
  uint8_t cursor_col = 0;
  uint8_t cursor_start = 6;    // bit 5 set: hidden
  uint8_t cursor_stop = 7;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Blocks until the next key byte (DOS function 07h form). nullopt: no key will ever come
  // (a key script ran out). The screen is brought up to date before waiting.
  virtual std::optional<uint8_t> read_key(const ScreenView& screen) = 0;
  // Function 0Bh: is a key byte waiting? A key script never counts as typed ahead.
  virtual bool key_waiting() = 0;
  // Brings the display up to date and lets ms milliseconds of real time pass (0: none).
  virtual void pause(const ScreenView& screen, int ms) = 0;
  // The speaker was switched on at frequency_hz (0: switched off).
  virtual void speaker(int frequency_hz) { (void)frequency_hz; }
};

}  // namespace gm::machine
