// The host's runner: from parsed options to a finished run and its exit status.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "frontends/console.h"
#include "machine/emulated_pc.h"
#include "runner/config.h"

namespace gm::runner {

// The program the runner runs (the shell's main in the real executable).
using Program = std::function<void()>;

struct HostIo {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // The console can show a run: standard input and output are both terminals (always for a
  // web page).
  bool terminal = false;
  // The place a run without a key script is shown in (main's the terminal's, the web page
  // its own), with the terminal's delay; none: every run is headless.
  frontends::Console* console = nullptr;
  // Which of standard input and output is not a terminal, for the refusal of a run that
  // would have nothing to show.
  const char* not_a_terminal = "standard output";
};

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

// Builds the machine, picks the front end (the console's when it can show the run and there is
// no key script, else headless), runs the program and writes what the options ask for at the
// end. Refused with status 2 before anything is opened: no terminal, no --keys and no screen
// dump; a console that cannot show the program. Returns the exit status.
int run_host(const cli::Options& options, const Program& program, const HostIo& io);

}  // namespace gm::runner
