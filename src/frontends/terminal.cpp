// The terminal front end over ncursesw. The screen is redrawn from video memory whenever the
// program waits; waiting blocks in the terminal or sleeps, so an idle run uses no processor.
#include "frontends/terminal.h"

#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <stdexcept>

#include "frontends/headless.h"
#include "machine/text_screen.h"

namespace gm::frontends {
namespace {

using machine::kCols;
using machine::kRows;
constexpr int kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// The ways out of a run that do not pass through finish(): each gives the terminal back first.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr std::size_t kSignalCount = std::size(kSignals);

volatile std::sig_atomic_t g_active = 0;
SCREEN* g_screen = nullptr;
struct sigaction g_old_actions[kSignalCount];

// What a signal handler needs to give the terminal back without calling into curses, which is
// not safe in a handler: the terminal modes from before the run, and the terminal's own
// sequences that end its full-screen mode, prepared while the run starts.
termios g_saved_modes{};
bool g_have_modes = false;
char g_restore[256];
std::size_t g_restore_len = 0;

// A terminfo string capability, or null when the terminal has none.
const char* capability(const char* name) {
  const char* s = tigetstr(name);
  return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
}

void add_restore_sequence(const char* name) {
  const char* seq = capability(name);
  if (seq == nullptr) return;
  const std::size_t n = std::strlen(seq);
  if (g_restore_len + n > sizeof g_restore) return;
  std::memcpy(g_restore + g_restore_len, seq, n);
  g_restore_len += n;
}

// Gives the terminal back, then lets the signal do what it would have done. Only
// async-signal-safe calls: write, tcsetattr, signal, raise.
extern "C" void restore_and_reraise(int sig) {
  const int saved_errno = errno;
  if (g_active != 0) {
    g_active = 0;
    std::size_t done = 0;
    while (done < g_restore_len) {
      const ssize_t n = ::write(STDOUT_FILENO, g_restore + done, g_restore_len - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (g_have_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  errno = saved_errno;
}

wchar_t wide(uint8_t ch) { return static_cast<wchar_t>(cp437_unicode(ch)); }

bool too_small() { return LINES < kRows || COLS < kCols; }

void sleep_ms(int ms) {
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace

std::string terminal_problem() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "TERM is not set: the terminal is unknown (use --keys for a run without one)";
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) != OK)
    return std::string("TERM=") + term + ": no such terminal in the terminfo database";
  const bool addressable = capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!addressable)
    return std::string("TERM=") + term +
           ": this terminal cannot move its cursor, and GEOMATCH needs a full-screen one "
           "(use --keys for a run without one)";
  return {};
}

void TerminalFrontEnd::choose_glyphs() {
  charset_ = utf8_locale()                   ? Charset::unicode
             : capability("acsc") != nullptr ? Charset::line_drawing
                                             : Charset::ascii;
  const char* smacs = capability("smacs");
  const char* rmacs = capability("rmacs");
  for (int b = 0; b < 256; ++b) {
    const auto ch = static_cast<uint8_t>(b);
    const char32_t cp = cp437_unicode(ch);
    Glyph& g = glyphs_[ch];
    std::string& text = final_glyphs_[ch];
    const char code = line_drawing_code(cp);
    if (charset_ == Charset::unicode) {
      g.ch = wide(ch);
      text = cp437_utf8(ch);
    } else if (charset_ == Charset::line_drawing && code != '\0') {
      // The terminal's own character, or ncurses' ASCII stand-in where its set lacks one.
      const chtype acs = NCURSES_ACS(code);
      g.ch = static_cast<wchar_t>(acs & A_CHARTEXT);
      g.attrs = static_cast<unsigned>(acs & A_ATTRIBUTES);
      text = std::string(1, static_cast<char>(acs & A_CHARTEXT));
      if ((acs & A_ALTCHARSET) != 0 && smacs != nullptr && rmacs != nullptr)
        text = smacs + text + rmacs;
    } else if (std::string local = locale_text(cp); cp >= 0x80 && !local.empty()) {
      g.ch = static_cast<wchar_t>(cp);
      text = local;
    } else {
      g.ch = static_cast<wchar_t>(ascii_stand_in(cp));
      text = std::string(1, ascii_stand_in(cp));
    }
  }
}

TerminalFrontEnd::TerminalFrontEnd() {
  std::setlocale(LC_ALL, "");
  g_have_modes = ::tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
  g_screen = newterm(nullptr, stdout, stdin);
  if (g_screen == nullptr) throw std::runtime_error("the terminal cannot be used (check TERM)");
  choose_glyphs();
  g_restore_len = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) add_restore_sequence(cap);
  g_active = 1;
  struct sigaction sa {};
  sa.sa_handler = restore_and_reraise;
  sigfillset(&sa.sa_mask);
  for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &g_old_actions[i]);

  set_escdelay(25);
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  if (has_colors()) {
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= 129) {
      colour16_ = true;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg)
          init_pair(static_cast<short>(1 + bg * 16 + fg),
                    static_cast<short>(kCursesColour[fg & 7] + (fg & 8)),
                    static_cast<short>(kCursesColour[bg]));
    } else if (COLORS >= 8 && COLOR_PAIRS >= 65) {
      colour8_ = true;
      for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 8; ++fg)
          init_pair(static_cast<short>(1 + bg * 8 + fg), static_cast<short>(kCursesColour[fg]),
                    static_cast<short>(kCursesColour[bg]));
    }
  }
}

TerminalFrontEnd::~TerminalFrontEnd() { finish(std::nullopt); }

void TerminalFrontEnd::finish(const std::optional<machine::ScreenView>& last, bool cursor_as_dos) {
  if (g_active == 0) return;
  endwin();
  g_active = 0;
  for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_old_actions[i], nullptr);
  delscreen(g_screen);
  g_screen = nullptr;
  if (last) {
    auto text = ansi_screen(*last, charset_ == Charset::unicode ? nullptr : &final_glyphs_);
    if (cursor_as_dos && last->cursor_row < kRows && last->cursor_col < kCols) {
      // The screen as the PC left it, from the top of the terminal, and the cursor where the
      // PC's cursor is, so that the shell's prompt appears there as it would under DOS.
      text.pop_back();
      char move[24];
      std::snprintf(move, sizeof move, "\x1b[%d;%dH", last->cursor_row + 1, last->cursor_col + 1);
      text = "\x1b[H\x1b[2J" + text + move;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
}

void TerminalFrontEnd::draw(const machine::ScreenView& s) {
  if (too_small()) {
    erase();
    curs_set(0);
    char msg[100];
    std::snprintf(msg, sizeof msg, "GEOMATCH needs 80x25; this terminal is %dx%d.", COLS, LINES);
    mvaddnstr(0, 0, msg, COLS);
    mvaddnstr(1, 0, "Please make it larger.", COLS);
    refresh();
    shown_valid_ = false;
    return;
  }
  // Only the cells that changed since the last draw are handed to curses.
  const bool all = !shown_valid_ || s.mode != shown_mode_;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const std::size_t at = machine::cell_offset(c, r);
      const uint8_t ch = s.cells[at];
      const uint8_t a = s.cells[at + 1];
      if (!all && shown_[at] == ch && shown_[at + 1] == a) continue;
      const machine::CellStyle style = machine::style_of(a, s.mode);
      const int fg = style.fg, bg = style.bg;
      attr_t attrs = style.blink ? A_BLINK : A_NORMAL;
      short pair = 0;
      const Glyph& glyph = glyphs_[ch];
      wchar_t text[2] = {glyph.ch, L'\0'};
      attrs |= glyph.attrs;
      if (s.mode == 7) {
        if (style.invisible) text[0] = L' ';
        if (style.reverse) attrs |= A_REVERSE;
        if (style.underline) attrs |= A_UNDERLINE;
        if (style.bright) attrs |= A_BOLD;
      } else if (colour16_) {
        pair = static_cast<short>(1 + bg * 16 + fg);
      } else if (colour8_) {
        pair = static_cast<short>(1 + bg * 8 + (fg & 7));
        if (style.bright) attrs |= A_BOLD;
      } else {
        if (style.bright) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
      }
      cchar_t cell;
      setcchar(&cell, text, attrs, pair, nullptr);
      mvadd_wch(r, c, &cell);
    }
  }
  std::copy(s.cells.begin(), s.cells.end(), shown_.begin());
  shown_mode_ = s.mode;
  shown_valid_ = true;
  for (std::size_t i = 0; i < notice_.size(); ++i) {
    const int row = kRows - static_cast<int>(notice_.size() - i);
    std::string line = notice_[i];
    line.resize(kCols, ' ');
    attron(A_REVERSE | A_BOLD);
    mvaddnstr(row, 0, line.c_str(), kCols);
    attroff(A_REVERSE | A_BOLD);
  }
  const bool hidden =
      (s.cursor_start & 0x20) != 0 || s.cursor_row >= kRows || s.cursor_col >= kCols;
  if (hidden) {
    curs_set(0);
  } else {
    const int start = s.cursor_start & 0x1F, stop = s.cursor_stop & 0x1F;
    curs_set(stop - start >= 3 ? 2 : 1);
    move(s.cursor_row, s.cursor_col);
  }
  refresh();
}

void TerminalFrontEnd::show_notice(const std::vector<std::string>& texts) {
  // Each line wrapped at blanks to the screen's width, at most the bottom half of the screen.
  notice_.clear();
  for (const std::string& text : texts) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = std::min(text.size(), start + kCols);
      if (end < text.size()) {
        const std::size_t blank = text.rfind(' ', end);
        if (blank != std::string::npos && blank > start) end = blank;
      }
      notice_.push_back(text.substr(start, end - start));
      start = text.find_first_not_of(' ', end);
      if (start == std::string::npos) break;
    }
  }
  notice_.push_back("Press a key to go on.");
  if (notice_.size() > kRows / 2) notice_.erase(notice_.begin(), notice_.end() - kRows / 2);
}

std::optional<uint8_t> TerminalFrontEnd::read_key(const machine::ScreenView& screen) {
  if (!pending_.empty()) {
    const uint8_t b = pending_.front();
    pending_.pop_front();
    return b;
  }
  draw(screen);
  int failures = 0;
  for (;;) {
    wint_t wc = 0;
    const int rc = wget_wch(stdscr, &wc);
    if (rc == ERR) {
      // Blocking reads fail only when the terminal has gone away; do not spin on that.
      if (++failures > 100) throw std::runtime_error("the terminal gives no more keys");
      sleep_ms(20);
      continue;
    }
    failures = 0;
    if (rc == KEY_CODE_YES && wc == KEY_RESIZE) {
      shown_valid_ = false;  // curses may have cleared its screen
      draw(screen);
      continue;
    }
    // While the terminal is too small the screen cannot be seen: a key would act blind.
    if (too_small()) continue;
    pending_ = dos_key_bytes(rc == KEY_CODE_YES, static_cast<unsigned>(wc));
    if (pending_.empty()) continue;
    if (!notice_.empty()) {  // the key that was read by the notice goes no further
      pending_.clear();
      notice_.clear();
      shown_valid_ = false;
      draw(screen);
      continue;
    }
    const uint8_t b = pending_.front();
    pending_.pop_front();
    return b;
  }
}

bool TerminalFrontEnd::key_waiting() {
  if (!pending_.empty()) return true;
  nodelay(stdscr, TRUE);
  wint_t wc = 0;
  const int rc = wget_wch(stdscr, &wc);
  nodelay(stdscr, FALSE);
  if (rc == KEY_CODE_YES && wc == KEY_RESIZE) shown_valid_ = false;
  if (rc == ERR || (rc == KEY_CODE_YES && wc == KEY_RESIZE) || too_small()) return false;
  pending_ = dos_key_bytes(rc == KEY_CODE_YES, static_cast<unsigned>(wc));
  return !pending_.empty();
}

void TerminalFrontEnd::pause(const machine::ScreenView& screen, int ms) {
  draw(screen);
  if (ms > 0) sleep_ms(ms);
}

void TerminalFrontEnd::speaker(int frequency_hz) {
  if (frequency_hz <= 0) return;
  // One bell for a whole tune: a ring at most every two seconds.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_beep_ < std::chrono::seconds(2)) return;
  last_beep_ = now;
  beep();
}

}  // namespace gm::frontends
