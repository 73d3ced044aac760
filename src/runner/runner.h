// The host's runner: from parsed options to a finished run and its exit status.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "machine/emulated_pc.h"

namespace gm::runner {

// The program the runner runs (the shell's main in the real executable).
using Program = std::function<void()>;

struct HostIo {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool terminal = false;  // standard input and output are both terminals
  // A front end of the caller's (the web page's): used instead of the terminal or the
  // headless one, with the terminal's delay.
  machine::FrontEnd* front = nullptr;
  // Which of standard input and output is not a terminal, for the refusal of a run that
  // would have nothing to show.
  const char* not_a_terminal = "standard output";
};

struct ConfigResult {
  machine::PcConfig config;
  std::string error;                      // one line naming the option and file; non-empty: refused
  std::vector<std::string> rom_warnings;  // the system ROM does not look like a BIOS; used
  std::vector<std::string> warnings;      // about the CMOS image; the run goes on
  std::vector<std::string> notices;       // what was done for the run (an image created)
};
// Reads the ROM images and opens the CMOS image the options name. The CMOS image is opened
// last, so that a refused ROM leaves no new file behind.
ConfigResult build_config(const cli::Options& options);

// Tells the machine, installed as the current one, its BIOS's user type by the family the
// program recognises in the ROM (as a real BIOS knows its own); its power-on check runs again.
void know_bios_family(machine::EmulatedPc& pc);

struct RunOutcome {
  int status = 0;
  bool restarted = false;
  std::string error;  // a failure to report on standard error (status 1)
};
// Runs the program on the current machine and turns how it ended into an exit status: 0 for
// a return to DOS, a restart or a key script that ran out; the status the program ended
// itself with; 1 for anything that went wrong.
RunOutcome run_program(const Program& program);

// What the restarted machine found, as a few plain lines.
std::string power_on_text(const machine::PowerOnReport& report);

// Builds the machine, picks the front end (io.front when set, else headless with --keys or
// without a terminal, else the terminal), runs the program and writes what the options ask
// for at the end. Without io.front, refused with status 2 before anything is opened: no
// terminal, no --keys and no screen dump; a terminal that cannot show the program. Returns
// the exit status.
int run_host(const cli::Options& options, const Program& program, const HostIo& io);

}  // namespace gm::runner
