// With retrace waiting on, every screen access waits for a horizontal retrace with interrupts
// masked around the one access; without it the access is done at once.
#include <string>
#include <vector>

#include "fixture.h"

namespace gm::winlib::wtest {
namespace {

// Passes every operation on to the emulated PC and logs the order of status reads, interrupt
// masking and video memory accesses. The status port reports retrace on two reads out of four,
// so that both waits of a synchronised access really loop.
class RecordingPc final : public machine::Machine {
 public:
  explicit RecordingPc(machine::EmulatedPc& inner) : m_(inner) {}
  mutable std::string log;  // s = status read in display time, S = status read in retrace,
                            // d = disable, e = enable, v = video memory read or write

  uint8_t peekb(uint16_t seg, uint16_t off) const override {
    note_video(seg);
    return m_.peekb(seg, off);
  }
  void pokeb(uint16_t seg, uint16_t off, uint8_t value) override {
    note_video(seg);
    m_.pokeb(seg, off, value);
  }
  std::span<const uint8_t> rom_view(uint16_t seg, uint16_t off, std::size_t len) const override {
    return m_.rom_view(seg, off, len);
  }
  machine::FarPtr get_vector(uint8_t n) const override { return m_.get_vector(n); }
  void set_vector(uint8_t n, machine::FarPtr p) override { m_.set_vector(n, p); }
  uint8_t inportb(uint16_t port) override {
    if (port != 0x3DA) return m_.inportb(port);
    const bool retrace = ++reads_ % 4 <= 1;
    log += retrace ? 'S' : 's';
    return retrace ? 0x09 : 0x00;
  }
  void outportb(uint16_t port, uint8_t value) override { m_.outportb(port, value); }
  void disable() override {
    log += 'd';
    m_.disable();
  }
  void enable() override {
    log += 'e';
    m_.enable();
  }
  bool system_config(machine::FarPtr& table) override { return m_.system_config(table); }
  uint8_t video_mode() const override { return m_.video_mode(); }
  void set_cursor_shape(uint8_t a, uint8_t b) override { m_.set_cursor_shape(a, b); }
  void set_cursor_pos(uint8_t row, uint8_t col) override { m_.set_cursor_pos(row, col); }
  machine::CursorInfo read_cursor() const override { return m_.read_cursor(); }
  void scroll(bool down, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right) override {
    m_.scroll(down, lines, attr, top, left, bottom, right);
  }
  void write_char_attr(uint8_t ch, uint8_t attr, uint16_t count) override {
    m_.write_char_attr(ch, attr, count);
  }
  uint8_t read_key_byte() override { return m_.read_key_byte(); }
  bool key_waiting() override { return m_.key_waiting(); }
  void delay_units(int units) override { m_.delay_units(units); }
  [[noreturn]] void restart() override { m_.restart(); }
  [[noreturn]] void terminate(int status) override { m_.terminate(status); }
  void con_gotoxy(int col, int row) override { m_.con_gotoxy(col, row); }
  int con_wherex() const override { return m_.con_wherex(); }
  int con_wherey() const override { return m_.con_wherey(); }
  void con_clrscr() override { m_.con_clrscr(); }
  void con_clreol() override { m_.con_clreol(); }
  void con_textattr(uint8_t attr) override { m_.con_textattr(attr); }
  void con_write(std::string_view text) override { m_.con_write(text); }
  void std_write(std::string_view text) override { m_.std_write(text); }
  void err_write(std::string_view text) override { m_.err_write(text); }
  bool printer_write(std::string_view text) override { return m_.printer_write(text); }
  bool file_exists(std::string_view name) override { return m_.file_exists(name); }
  int file_create(std::string_view name) override { return m_.file_create(name); }
  bool file_write(int h, std::string_view text) override { return m_.file_write(h, text); }
  bool file_close(int h) override { return m_.file_close(h); }
  void report_error(std::string_view name) override { m_.report_error(name); }
  int run_command(std::string_view command) override { return m_.run_command(command); }

 private:
  void note_video(uint16_t seg) const {
    if (seg == 0xB800 || seg == 0xB000) log += 'v';
  }
  machine::EmulatedPc& m_;
  int reads_ = 0;
};

class Retrace : public ScreenTest {
 protected:
  Retrace() : rec(t.pc()) { machine::install(&rec); }
  ~Retrace() override { machine::install(&t.pc()); }

  // Splits the log into the accesses it holds: each must be status reads in display time, the
  // masking, status reads until retrace, the access itself, and the unmasking.
  static std::vector<std::string> accesses(const std::string& log) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i] == 'e') {
        out.push_back(log.substr(start, i + 1 - start));
        start = i + 1;
      }
    if (start < log.size()) out.push_back(log.substr(start));
    return out;
  }

  static bool synchronised(const std::string& access, const std::string& body) {
    // Waits for display time (a read without the bit), masks, waits for retrace, accesses.
    const std::size_t d = access.find('d');
    if (d == std::string::npos || d == 0 || access[d - 1] != 's') return false;
    const std::size_t S = access.find_first_not_of('s', d + 1);
    if (S == std::string::npos || access[S] != 'S') return false;
    return access.substr(S + 1) == body + "e";
  }

  RecordingPc rec;
};

TEST_F(Retrace, EveryAccessWaitsWithInterruptsMaskedAroundIt) {
  ASSERT_EQ(state._retrace, 1);
  struct Case {
    const char* what;
    void (*draw)();
    int accesses;
    const char* body;  // what each access does between the wait and the unmasking
  };
  static uint8_t image[3 * 2 * 2];
  const Case cases[] = {
      {"write_al", [] { write_al(1, 1, 0x17, 'x'); }, 1, "vv"},
      {"h_line", [] { h_line(1, 1, 0x17, 'x', 3); }, 3, "vv"},
      {"v_line", [] { v_line(1, 1, 0x17, 'x', 2); }, 2, "vv"},
      {"change_att", [] { change_att(1, 1, 2, 0x70); }, 3, nullptr},
      {"save_scn", [] { save_scn(1, 1, 3, 2, image); }, 6, "vv"},
      {"rest_scn", [] { rest_scn(1, 1, 3, 2, image); }, 6, "vv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.log.clear();
    c.draw();
    const auto list = accesses(rec.log);
    ASSERT_EQ(static_cast<int>(list.size()), c.accesses) << rec.log;
    for (std::size_t i = 0; i < list.size(); ++i) {
      // change_att reads the first cell's word, then writes one attribute byte per cell.
      const std::string body = c.body != nullptr ? c.body : (i == 0 ? "vv" : "v");
      EXPECT_TRUE(synchronised(list[i], body)) << list[i];
    }
    EXPECT_TRUE(t.pc().interrupts_enabled());
  }
}

TEST_F(Retrace, WithoutRetraceWaitingAccessesAreImmediate) {
  state._retrace = 0;
  rec.log.clear();
  write_al(1, 1, 0x17, 'x');
  h_line(1, 1, 0x17, 'x', 3);
  change_att(1, 1, 2, 0x70);
  EXPECT_EQ(rec.log, std::string(2 + 6 + 2 + 2, 'v'));
  EXPECT_EQ(t.ch(1, 1), 'x');
}

}  // namespace
}  // namespace gm::winlib::wtest
