// The command line of the host program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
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

// The options fall in groups, so that a command can accept a part of them: the table in
// option_table.cpp gives each option its group. Each group's fields are a struct of their own,
// and each command's options type is made of the groups it takes.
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

// The emulated PC: --rom, --rom-pair, --option-rom, --machine.
struct PcOptions {
  std::string rom;                        // --rom
  std::string rom_even, rom_odd;          // --rom-pair
  std::vector<OptionRomArg> option_roms;  // --option-rom, in the order given
  std::optional<machine::MachineKind> machine;
};

// The CMOS image: --cmos, and --cmos-size where the command may create the image.
struct CmosOptions {
  std::string cmos;                      // --cmos; empty: CMOS in memory
  std::optional<std::size_t> cmos_size;  // --cmos-size: of an image --cmos creates
};

// The full-screen run: video mode, printer, delay, key script and screen dumps.
struct RunOptions {
  uint8_t video_mode = 3;
  std::string printer = "geomatch.prn";
  std::optional<int> delay_ms;               // null: the front end's default
  std::optional<std::vector<uint8_t>> keys;  // --keys, parsed; set: run headless
  std::string keys_file;                     // --keys-file; read and parsed by the runner
  std::string screen;                        // --screen; "-" for standard output
  std::string screen_attrs;                  // --screen-attrs; "-" for standard output
  std::string screen_png;                    // --screen-png; "-" for standard output
};

// The full-screen program's options.
struct Options : PcOptions, CmosOptions, RunOptions {};

// geomatch report: the machine, its CMOS image and the drive to find the best type for.
struct ReportOptions : PcOptions, CmosOptions {
  std::string model;                    // --model CODE
  std::optional<GeometryArg> geometry;  // --geometry
  std::string interface;                // --interface at|mfm|rll|esdi; empty: not given
  std::string disk_image;               // --disk-image FILE
  bool json = false;                    // --json
};

// geomatch scan FILE...
struct ScanOptions {
  bool json = false;                  // --json
  std::vector<std::string> operands;  // the files and folders to scan
};

// A new setup: what the user chooses over the machine's.
struct SetupOptions {
  vm::SetupChoices setup_choices;  // --diskettes, --memory, --display
};

// geomatch cmos FILE: the machine whose BIOS reads the image, and what to change in it; or a
// new setup for an emulator's machine.
struct CmosToolOptions : PcOptions, SetupOptions {
  std::optional<SetTypeArg> set_type;  // --set-type DRIVE=N
  std::optional<SetUserArg> set_user;  // --set-user DRIVE=C/H/S[/WPC[/LZ]]
  bool fix_checksum = false;           // --fix-checksum
  bool yes = false;                    // --yes: no question on a terminal
  bool new_setup = false;              // --new: write a new setup
  std::string setup_for;               // --for EMULATOR[:MACHINE]
  std::string copy_setup;              // --copy-setup FROM
  std::vector<std::string> operands;   // the CMOS image, or the VM folder of --new
};

// geomatch vm PATH: an emulator's VM, and what to do with its disks' types.
struct VmOptions : SetupOptions {
  std::string roms;                   // --roms DIR: a ROM folder laid out as the emulator keeps it
  std::optional<int> drive;           // --drive N: the BIOS's fixed disk 0 or 1
  bool install = false;               // --install
  bool setup = false;                 // --setup
  std::string disk_image;             // --disk-image FILE (MAME's)
  bool json = false;                  // --json
  std::vector<std::string> operands;  // the VM
};

enum class Action : uint8_t { run, help, version };

// What the options' setters fill: the groups of the options type being parsed, null where it
// has none. Only options of the groups the type has are accepted (parse_into).
struct OptionFields {
  Action* action = nullptr;
  PcOptions* pc = nullptr;
  CmosOptions* cmos = nullptr;
  RunOptions* run = nullptr;
  ReportOptions* report = nullptr;
  CmosToolOptions* cmos_tool = nullptr;
  VmOptions* vm = nullptr;
  SetupOptions* setup = nullptr;
  std::string* disk_image = nullptr;
  bool* json = nullptr;
  std::vector<std::string>* operands = nullptr;
};

template <class T>
OptionFields fields_of(T& options, Action& action) {
  OptionFields f;
  f.action = &action;
  if constexpr (std::is_base_of_v<PcOptions, T>) f.pc = &options;
  if constexpr (std::is_base_of_v<CmosOptions, T>) f.cmos = &options;
  if constexpr (std::is_base_of_v<RunOptions, T>) f.run = &options;
  if constexpr (std::is_same_v<ReportOptions, T>) f.report = &options;
  if constexpr (std::is_same_v<CmosToolOptions, T>) f.cmos_tool = &options;
  if constexpr (std::is_same_v<VmOptions, T>) f.vm = &options;
  if constexpr (std::is_base_of_v<SetupOptions, T>) f.setup = &options;
  if constexpr (requires { options.disk_image; }) f.disk_image = &options.disk_image;
  if constexpr (requires { options.json; }) f.json = &options.json;
  if constexpr (requires { options.operands; }) f.operands = &options.operands;
  return f;
}

// Parses args (options of groups, as far as fields has their groups) into fields. Returns the
// one line of what is wrong with which option; empty when all are usable.
std::string parse_into(std::span<const char* const> args, unsigned groups,
                       const OptionFields& fields);

template <class T>
struct Parsed {
  Action action = Action::run;
  T options;
  std::string error;  // one line: what is wrong with which option; non-empty when unusable
};
using ParsedOptions = Parsed<Options>;

// args are the arguments after the program name (or the command); options outside groups are
// unknown.
template <class T>
Parsed<T> parse_options_as(std::span<const char* const> args, unsigned groups) {
  Parsed<T> out;
  out.error = parse_into(args, groups, fields_of(out.options, out.action));
  return out;
}
inline ParsedOptions parse_options(std::span<const char* const> args,
                                   unsigned groups = kAllOptions) {
  return parse_options_as<Options>(args, groups);
}

// The help's lines for the options of groups, one option after another.
std::string options_help(unsigned groups);

// The text of --help and --version.
std::string usage_text();
std::string version_text();

}  // namespace gm::cli
