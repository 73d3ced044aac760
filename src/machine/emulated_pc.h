// The emulated PC/AT: 1 MiB of real-mode memory with ROM in E000-FFFF, CMOS behind ports
// 70h/71h, the BIOS and DOS services as functions, the speaker, printer and text files.
// Nothing in a ROM image is ever executed: it is data, read where a program would read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cmos.h"
#include "machine/frontend.h"
#include "machine/machine.h"
#include "machine/machine_classes.h"
#include "machine/user_type.h"

namespace gm::machine {

std::optional<MachineKind> parse_machine_kind(std::string_view name);
// The names parse_machine_kind accepts, in the order the help lists them.
std::vector<std::string_view> machine_kind_names();

struct OptionRom {
  uint16_t segment = 0;
  std::vector<uint8_t> image;
};

class RomArea;

struct PcConfig {
  std::vector<uint8_t> system_rom;  // mapped to end at FFFFFh; empty: the built-in ROM
  std::vector<OptionRom> option_roms;
  std::shared_ptr<const RomArea> rom_area;  // built already (machine/rom_area.h): the ROM,
                                            // and system_rom and option_roms are not looked at
  std::unique_ptr<Cmos> cmos;               // null: CMOS in memory with the default contents,
                                            // or none on a PC, XT, PCjr or Convertible
  std::optional<MachineKind> machine;       // null: the service answers from the ROM
  UserTypeSetup user_types;                 // the BIOS's user type (machine/user_type.h)
  uint8_t video_mode = 3;                   // 2, 3 or 7
  std::string printer_path = "geomatch.prn";
  std::string files_dir = ".";  // where the program's text files are created
  int delay_ms = 0;             // real time of one delay unit
};

// One tone the speaker played: its frequency and how many delay units passed while it sounded.
struct Tone {
  int frequency_hz = 0;
  int units = 0;
  friend bool operator==(const Tone&, const Tone&) = default;
};

// What the BIOS power-on check found in CMOS.
struct PowerOnReport {
  bool cmos_present = true;  // false: a machine without AT CMOS (no types, no checksum)
  bool checksum_ok = false;
  int drive_type[2] = {0, 0};
  // Geometry of the parameter block vector 41h / 46h points at (zero when the type is 0).
  struct Geometry {
    int cyls = 0, heads = 0, wpc = 0, lzone = 0, spt = 0;
  } geometry[2];
};

class EmulatedPc final : public Machine {
 public:
  EmulatedPc(PcConfig config, FrontEnd& front);
  ~EmulatedPc() override;
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  // Machine
  [[nodiscard]] uint8_t peekb(uint16_t seg, uint16_t off) const override;
  void pokeb(uint16_t seg, uint16_t off, uint8_t value) override;
  [[nodiscard]] std::span<const uint8_t> rom_view(uint16_t seg, uint16_t off,
                                                  std::size_t len) const override;
  [[nodiscard]] FarPtr get_vector(uint8_t number) const override;
  void set_vector(uint8_t number, FarPtr target) override;
  uint8_t inportb(uint16_t port) override;
  void outportb(uint16_t port, uint8_t value) override;
  void disable() override;
  void enable() override;
  Result<void> commit_cmos() override;
  bool system_config(FarPtr& table) override;
  [[nodiscard]] uint8_t video_mode() const override;
  void set_cursor_shape(uint8_t start, uint8_t stop) override;
  void set_cursor_pos(uint8_t row, uint8_t col) override;
  [[nodiscard]] CursorInfo read_cursor() const override;
  void scroll(bool down, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
              uint8_t right) override;
  void write_char_attr(uint8_t ch, uint8_t attr, uint16_t count) override;
  uint8_t read_key_byte() override;
  [[nodiscard]] bool key_waiting() override;
  void delay_units(int units) override;
  [[noreturn]] void restart() override;
  [[noreturn]] void terminate(int status) override;
  void con_gotoxy(int col, int row) override;
  [[nodiscard]] int con_wherex() const override;
  [[nodiscard]] int con_wherey() const override;
  void con_clrscr() override;
  void con_clreol() override;
  void con_textattr(uint8_t attr) override;
  void con_write(std::string_view text) override;
  void std_write(std::string_view text) override;
  void err_write(std::string_view text) override;
  bool printer_write(std::string_view text) override;
  [[nodiscard]] bool file_exists(std::string_view name) override;
  int file_create(std::string_view name) override;
  bool file_write(int handle, std::string_view text) override;
  bool file_close(int handle) override;
  void report_error(std::string_view name) override;
  int run_command(std::string_view command) override;

  // For the host and for tests.
  [[nodiscard]] ScreenView screen() const;  // the visible text page
  [[nodiscard]] const std::vector<Tone>& tones() const;
  [[nodiscard]] uint8_t cmos_register(uint8_t reg);
  [[nodiscard]] Cmos& cmos();
  [[nodiscard]] bool interrupts_enabled() const;
  // The BIOS power-on check: checksum, drive types, vectors 41h and 46h. Runs at construction
  // and at a restart; the last report is kept.
  PowerOnReport power_on();
  // The BIOS's user type, as the program knows it from the BIOS's family; the power-on check
  // runs again with it.
  void set_user_types(const UserTypeSetup& user_types);
  [[nodiscard]] const PowerOnReport& last_power_on() const;
  [[nodiscard]] int restarts() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace gm::machine
