// The host's main: options, then the runner with the program's run sequence, and at the end
// the check that everything written to standard output reached it.
#include <unistd.h>

#include <cstdio>
#include <span>

#include "cli/options.h"
#include "commands/commands.h"
#include "frontends/terminal_console.h"
#include "machine/printable.h"
#include "runner/output.h"
#include "runner/runner.h"
#include "shell/run.h"

namespace {

int run(int argc, char** argv) {
  // A command name in first place takes the whole line: its arguments start at argv + 2 and the
  // option parser below never sees them.
  if (argc > 1 && gm::commands::is_command(argv[1])) {
    return gm::commands::run_command(
        argv[1], std::span<const char* const>(argv + 2, static_cast<std::size_t>(argc - 2)),
        gm::runner::HostIo{});
  }
  // The guard keeps the length at 0 when argc is 0, where argc - 1 would turn into a huge size.
  const auto parsed = gm::cli::parse_options(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "geomatch: %s\n", gm::machine::printable(parsed.error).c_str());
    return 2;
  }
  if (parsed.action == gm::cli::Action::help) {
    std::fputs(gm::cli::usage_text().c_str(), stdout);
    return 0;
  }
  if (parsed.action == gm::cli::Action::version) {
    std::fputs(gm::cli::version_text().c_str(), stdout);
    return 0;
  }
  gm::frontends::TerminalConsole terminal;
  gm::runner::HostIo io;
  io.console = &terminal;
  const bool out_terminal = isatty(STDOUT_FILENO) != 0;
  io.terminal = out_terminal && isatty(STDIN_FILENO) != 0;
  // Names the stream to blame; when neither is a terminal, standard output is named.
  io.not_a_terminal = out_terminal ? "standard input" : "standard output";
  return gm::runner::run_host(
      parsed.options, [] { gm::shell::main(); }, io);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before run, so that it is in force before anything is printed.
  gm::runner::keep_standard_output_errors();
  const int status = run(argc, argv);
  const bool command = argc > 1 && gm::commands::is_command(argv[1]);
  // The status passes through the closing check, so the exit code can also reflect output that
  // failed late. The command name is empty for a run with options.
  return gm::runner::close_standard_output(status, command ? argv[1] : "");
}
