// The machine interface: every operation the program uses to reach the PC it runs on
// (ROM BIOS, DOS and standard PC hardware). Code above this layer never touches the host;
// it reaches the machine only through the current Machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "machine/result.h"

namespace gm::machine {

// A real-mode far pointer.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;

  [[nodiscard]] bool null() const { return seg == 0 && off == 0; }
  [[nodiscard]] uint32_t linear() const { return ((uint32_t{seg} << 4) + off) & 0xFFFFFu; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

// What INT 10h function 03h reports for page 0.
struct CursorInfo {
  uint8_t row = 0;
  uint8_t col = 0;
  uint8_t start = 0;  // CH: first scan line (bit 5 set = hidden)
  uint8_t stop = 0;   // CL: last scan line
};

class Machine {
 public:
  virtual ~Machine() = default;

  // Memory: byte or little-endian word at segment:offset. Writes to ROM (E000-FFFF) are ignored.
  [[nodiscard]] virtual uint8_t peekb(uint16_t seg, uint16_t off) const = 0;
  virtual void pokeb(uint16_t seg, uint16_t off, uint8_t value) = 0;
  [[nodiscard]] uint16_t peekw(uint16_t seg, uint16_t off) const {
    return static_cast<uint16_t>(peekb(seg, off) |
                                 (peekb(seg, static_cast<uint16_t>(off + 1)) << 8));
  }
  void pokew(uint16_t seg, uint16_t off, uint16_t value) {
    pokeb(seg, off, static_cast<uint8_t>(value & 0xFF));
    pokeb(seg, static_cast<uint16_t>(off + 1), static_cast<uint8_t>(value >> 8));
  }
  // A block read of ROM: the len bytes from seg:off on, exactly as peekb reads them, or an
  // empty view when the machine has no view of them (read those with peekb). Every range of
  // segments E000 and F000 that does not wrap past the end of its segment has a view. ROM is
  // never written, so the view stays exact for the life of the machine.
  [[nodiscard]] virtual std::span<const uint8_t> rom_view(uint16_t seg, uint16_t off,
                                                          std::size_t len) const = 0;

  // Vectors: INT 21h functions 35h (get) and 25h (set).
  [[nodiscard]] virtual FarPtr get_vector(uint8_t number) const = 0;
  virtual void set_vector(uint8_t number, FarPtr target) = 0;

  // Ports and interrupt masking (CLI / STI). CMOS is behind 70h/71h, the timer at 42h/43h,
  // the speaker gate at 61h, the colour adapter status at 3DAh.
  virtual uint8_t inportb(uint16_t port) = 0;
  virtual void outportb(uint16_t port, uint8_t value) = 0;
  virtual void disable() = 0;
  virtual void enable() = 0;
  // Keeps the CMOS writes made so far where the machine keeps its CMOS (an image file is
  // replaced in one step); the CMOS chip of a PC keeps each write at once. When they cannot be
  // kept, the registers read as they were last kept.
  virtual Result<void> commit_cmos() { return {}; }

  // INT 15h function C0h. Returns false with the carry flag set (no service); otherwise
  // stores ES:BX in table.
  virtual bool system_config(FarPtr& table) = 0;

  // Video BIOS, page 0 (INT 10h).
  [[nodiscard]] virtual uint8_t video_mode() const = 0;            // 0Fh
  virtual void set_cursor_shape(uint8_t start, uint8_t stop) = 0;  // 01h
  virtual void set_cursor_pos(uint8_t row, uint8_t col) = 0;       // 02h
  [[nodiscard]] virtual CursorInfo read_cursor() const = 0;        // 03h
  // 06h (down = false) / 07h (down = true); lines 0 blanks the rectangle.
  virtual void scroll(bool down, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left,
                      uint8_t bottom, uint8_t right) = 0;
  virtual void write_char_attr(uint8_t ch, uint8_t attr, uint16_t count) = 0;  // 09h

  // DOS keyboard (INT 21h): 07h reads one byte without echo, blocking; an extended key gives
  // 0, then its scan code. 0Bh tells whether a key is waiting.
  virtual uint8_t read_key_byte() = 0;
  [[nodiscard]] virtual bool key_waiting() = 0;

  // Lets the real time of `units` delay units pass (the counted loop has already run).
  virtual void delay_units(int units) = 0;

  // Far call to F000:FFF0. Does not return.
  [[noreturn]] virtual void restart() = 0;
  // Ends the program with an exit status (INT 21h function 4Ch). Does not return.
  [[noreturn]] virtual void terminate(int status) = 0;

  // Text console beside the window library. Positions count from 1.
  virtual void con_gotoxy(int col, int row) = 0;
  [[nodiscard]] virtual int con_wherex() const = 0;
  [[nodiscard]] virtual int con_wherey() const = 0;
  virtual void con_clrscr() = 0;
  virtual void con_clreol() = 0;
  virtual void con_textattr(uint8_t attr) = 0;
  virtual void con_write(std::string_view text) = 0;  // console text in the console attribute
  // DOS standard output and standard error: characters only (attributes on the screen stay),
  // "\n" as carriage return and line feed, scrolling at the bottom, as the BIOS teletype does.
  virtual void std_write(std::string_view text) = 0;
  virtual void err_write(std::string_view text) = 0;

  // The standard printer device, a text stream. Returns false when the write failed.
  virtual bool printer_write(std::string_view text) = 0;

  // Text files in the current folder. Handles are small non-negative numbers; -1 = failure.
  [[nodiscard]] virtual bool file_exists(std::string_view name) = 0;
  virtual int file_create(std::string_view name) = 0;  // create or truncate, text mode
  virtual bool file_write(int handle, std::string_view text) = 0;
  virtual bool file_close(int handle) = 0;
  // The platform's error report for the last failed file or printer operation:
  // "NAME: message\n" on the error stream; the printer PRN is named with its host file.
  virtual void report_error(std::string_view name) = 0;

  // The command processor: runs a command line, returns its status.
  virtual int run_command(std::string_view command) = 0;
};

// The current machine of the calling thread, installed by whoever runs the program there (the
// host's main, a scan's worker or a test).
Machine& pc();
void install(Machine* machine);

}  // namespace gm::machine
