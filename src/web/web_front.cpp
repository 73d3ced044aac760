// The web page's front end. The program's blocking waits become waits on browser events
// (ASYNCIFY): a key read returns to the browser until a key comes, redrawing the blink phases
// meanwhile. The page's side is the object Module.page (page.js).
#include "web/web_front.h"

#include <emscripten.h>

#include <string>

#include "frontends/headless.h"

// clang-format off
EM_JS(void, gm_js_show, (const uint8_t* rgba, int size, const char* text), {
  Module.page.show(HEAPU8.slice(rgba, rgba + size), UTF8ToString(text));
});
EM_JS(int, gm_js_take_key, (), { return Module.page.takeKey(); });
EM_JS(int, gm_js_keys_waiting, (), { return Module.page.keysWaiting(); });
EM_ASYNC_JS(int, gm_js_wait_key, (int ms), { return await Module.page.waitKey(ms); });
EM_JS(void, gm_js_tone, (int hz), { Module.page.tone(hz); });
// clang-format on

namespace gm::web {
namespace {

// Half a blink period of a VGA text mode (32 frames at 70 Hz).
constexpr int kBlinkHalfMs = 229;

}  // namespace

void WebFrontEnd::show(const machine::ScreenView& screen, vga::Blink phase) {
  const std::vector<uint8_t> rgba = vga::to_rgba(vga::render(screen, phase));
  const std::string text = frontends::screen_text(screen);
  gm_js_show(rgba.data(), static_cast<int>(rgba.size()), text.c_str());
}

std::optional<uint8_t> WebFrontEnd::read_key(const machine::ScreenView& screen) {
  // Keys typed ahead are read without drawing: the screen is brought up to date to wait.
  if (const int key = gm_js_take_key(); key >= 0) return static_cast<uint8_t>(key);
  vga::Blink phase = vga::Blink::visible;
  show(screen, phase);
  for (;;) {
    const int key = gm_js_take_key();
    if (key >= 0) return static_cast<uint8_t>(key);
    if (gm_js_wait_key(kBlinkHalfMs) == 0) {
      phase = phase == vga::Blink::visible ? vga::Blink::hidden : vga::Blink::visible;
      show(screen, phase);
    }
  }
}

bool WebFrontEnd::key_waiting() { return gm_js_keys_waiting() != 0; }

void WebFrontEnd::pause(const machine::ScreenView& screen, int ms) {
  if (ms <= 0) return;
  show(screen, vga::Blink::visible);
  emscripten_sleep(static_cast<unsigned>(ms));
}

void WebFrontEnd::speaker(int frequency_hz) { gm_js_tone(frequency_hz); }

}  // namespace gm::web
