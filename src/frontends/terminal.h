// The terminal front end: the emulated text screen on the user's terminal (ncursesw), keys
// from the keyboard as DOS key bytes.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal_glyphs.h"
#include "machine/frontend.h"

namespace gm::frontends {

class TerminalFrontEnd final : public machine::FrontEnd {
 public:
  // Takes over the terminal; throws std::runtime_error when it cannot.
  TerminalFrontEnd();
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  std::optional<uint8_t> read_key(const machine::ScreenView& screen) override;
  bool key_waiting() override;
  void pause(const machine::ScreenView& screen, int ms) override;
  void speaker(int frequency_hz) override;

  // Gives the terminal back; with a last screen, leaves it visible there. Idempotent.
  // Restores the terminal and prints the last screen. With cursor_as_dos the screen is drawn
  // from the top of the terminal and the terminal cursor put where the PC's cursor is.
  void finish(const std::optional<machine::ScreenView>& last, bool cursor_as_dos = false);

  // Shows lines on the bottom rows over the screen until a key is read; that key only puts
  // the screen back. For what the user must see before anything happens (an image that
  // cannot be written, say).
  void show_notice(const std::vector<std::string>& texts);

  // How the PC's characters were shown; the notice for the end of the run when not unicode.
  [[nodiscard]] Charset charset() const { return charset_; }

 private:
  // A code page 437 character on the screen: what curses writes, with the attributes it
  // needs (the alternate character set for a line-drawing character).
  struct Glyph {
    wchar_t ch = L' ';
    unsigned attrs = 0;
  };
  void choose_glyphs();
  void draw(const machine::ScreenView& screen);
  std::deque<uint8_t> pending_;        // the scan code of an extended key, after its 0
  std::array<uint8_t, 4000> shown_{};  // the cells as last drawn
  uint8_t shown_mode_ = 0;
  bool shown_valid_ = false;  // shown_ is what curses holds
  bool colour16_ = false;
  bool colour8_ = false;
  Charset charset_ = Charset::unicode;
  std::array<Glyph, 256> glyphs_{};
  std::array<std::string, 256> final_glyphs_{};  // the same as plain terminal output
  std::chrono::steady_clock::time_point last_beep_{};
  std::vector<std::string> notice_;  // rows of at most 80 characters, over the bottom rows
};

// Why this terminal cannot show the program (its TERM unknown, or it cannot move its cursor);
// empty when it can. Looked up before anything is opened or written.
std::string terminal_problem();

// The rows of a screen as text with ANSI colour sequences, for the terminal after the run;
// each character as UTF-8, or as glyphs gives it.
std::string ansi_screen(const machine::ScreenView& screen,
                        const std::array<std::string, 256>* glyphs = nullptr);

// The DOS key bytes of one ncurses key (wget_wch result: is_key set for KEY_* codes); empty
// for keys the PC keyboard has no byte for.
std::deque<uint8_t> dos_key_bytes(bool is_key, unsigned code);

}  // namespace gm::frontends
