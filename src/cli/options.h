// The command line of the host program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/emulated_pc.h"
#include "vm/setup_choices.h"

namespace gm::cli {

struct OptionRomArg {
  std::string path;
  uint16_t segment = 0;
  friend bool operator==(const OptionRomArg&, const OptionRomArg&) = default;
};

// --geometry C/H/S[/WPC]
struct GeometryArg {
  unsigned cyls = 0, heads = 0, spt = 0;
  int wpc = -1;  // -1: none
  friend bool operator==(const GeometryArg&, const GeometryArg&) = default;
};

// --set-type DRIVE=N
struct SetTypeArg {
  int drive = 0;
  int type = 0;
  friend bool operator==(const SetTypeArg&, const SetTypeArg&) = default;
};

// --set-user DRIVE=C/H/S[/WPC[/LZ]]
struct SetUserArg {
  int drive = 0;
  unsigned cyls = 0, heads = 0, spt = 0;
  int wpc = -1;    // -1: none
  int lzone = -1;  // -1: not given (the cylinders)
  friend bool operator==(const SetUserArg&, const SetUserArg&) = default;
};

struct Options {
  std::string rom;                        // --rom
  std::string rom_even, rom_odd;          // --rom-pair
  std::vector<OptionRomArg> option_roms;  // --option-rom, in the order given
  std::string cmos;                       // --cmos; empty: CMOS in memory
  std::optional<std::size_t> cmos_size;   // --cmos-size: of an image --cmos creates
  std::optional<machine::MachineKind> machine;
  uint8_t video_mode = 3;
  std::string printer = "geomatch.prn";
  std::optional<int> delay_ms;               // null: the front end's default
  std::optional<std::vector<uint8_t>> keys;  // --keys, parsed; set: run headless
  std::string keys_file;                     // --keys-file; read and parsed by the runner
  std::string screen;                        // --screen; "-" for standard output
  std::string screen_attrs;                  // --screen-attrs; "-" for standard output
  std::string screen_png;                    // --screen-png; "-" for standard output

  // The commands report, scan and cmos.
  std::string model;                    // --model CODE
  std::optional<GeometryArg> geometry;  // --geometry
  std::string interface;                // --interface at|mfm|rll|esdi; empty: not given
  std::string disk_image;               // --disk-image FILE
  bool json = false;                    // --json
  std::optional<SetTypeArg> set_type;   // --set-type DRIVE=N
  std::optional<SetUserArg> set_user;   // --set-user DRIVE=C/H/S[/WPC[/LZ]]
  bool fix_checksum = false;            // --fix-checksum
  bool yes = false;                     // --yes: no question on a terminal
  bool new_setup = false;               // --new: cmos writes a new setup
  std::string setup_for;                // --for EMULATOR[:MACHINE]
  std::string copy_setup;               // --copy-setup FROM
  vm::SetupChoices setup_choices;       // --diskettes, --memory, --display
  std::vector<std::string> operands;    // the arguments that are no options (scan, cmos, vm)

  // The command vm.
  std::string roms;          // --roms DIR: a ROM folder laid out as the emulator keeps it
  std::optional<int> drive;  // --drive N: the BIOS's fixed disk 0 or 1
  bool install = false;      // --install
  bool setup = false;        // --setup
};

enum class Action : uint8_t { run, help, version };

struct ParsedOptions {
  Action action = Action::run;
  Options options;
  std::string error;  // one line: what is wrong with which option; non-empty when unusable
};

// The options fall in groups, so that a command can accept a part of them: the table in
// options.cpp gives each option its group.
enum OptionGroups : unsigned {
  kPcOptions = 1,         // the emulated PC: --rom, --rom-pair, --option-rom, --machine
  kCmosOptions = 2,       // --cmos
  kRunOptions = 4,        // the run: video mode, printer, delay, key script and screen dumps
  kInfoOptions = 8,       // --help, --version
  kAllOptions = 271,      // the full-screen program's: these and kCmosCreateOptions
  kReportOptions = 16,    // report: --model, --geometry, --interface, --disk-image, --json
  kScanOptions = 32,      // scan: --json
  kCmosToolOptions = 64,  // cmos: --set-type, --set-user, --fix-checksum, --yes, --new, --for,
                          // --copy-setup
  kOperands = 128,        // arguments that are no options are taken, not refused

  kCmosCreateOptions = 256,      // --cmos-size: the size of an image that --cmos creates
  kVmOptions = 512,              // vm: --roms, --drive, --install, --setup, --disk-image, --json
  kSetupOptions = 1024,          // a new setup's --diskettes, --memory, --display
  kAnyOptions = 0xFFFF & ~128u,  // every option of every command
};

// args are the arguments after the program name; options outside groups are unknown.
ParsedOptions parse_options(std::span<const char* const> args, unsigned groups = kAllOptions);

// The help's lines for the options of groups, one option after another.
std::string options_help(unsigned groups);

// The text of --help and --version.
std::string usage_text();
std::string version_text();

}  // namespace gm::cli
