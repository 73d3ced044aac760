// The web page's front end: the screen drawn on the page's canvas by the VGA renderer
// (blinking), keys from the page's key queue, the speaker through the page's audio.
#pragma once

#include <cstdint>
#include <optional>

#include "frontends/console.h"
#include "machine/frontend.h"
#include "vga/vga.h"

namespace gm::web {

// The page is also the console of its runs: it has nothing to do before or after one.
class WebFrontEnd final : public machine::FrontEnd, public frontends::Console {
 public:
  machine::FrontEnd& front_end() override { return *this; }
  std::optional<uint8_t> read_key(const machine::ScreenView& screen) override;
  bool key_waiting() override;
  void pause(const machine::ScreenView& screen, int ms) override;
  void speaker(int frequency_hz) override;

 private:
  void show(const machine::ScreenView& screen, vga::Blink phase);
};

}  // namespace gm::web
