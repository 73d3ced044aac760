// The commands' dispatch and what they share: parsing a command's options, its refusals.
#include "commands/commands.h"

#include <cstdio>

#include "cli/options.h"
#include "machine/printable.h"

namespace gm::commands {

// Hands status back unchanged, so a caller can print a refusal and leave in a single return
// statement. The line goes through printable first; name is written as given.
int command_error(const runner::HostIo& io, std::string_view name, const std::string& line,
                  int status) {
  std::fprintf(io.err, "geomatch %s: %s\n", std::string(name).c_str(),
               machine::printable(line).c_str());
  return status;
}

std::optional<int> parsed_command(std::string_view name, cli::Action action,
                                  const std::string& error, unsigned groups,
                                  const std::string& usage, const runner::HostIo& io) {
  // The error is tested before the action, so unusable options give status 2 whatever action was
  // parsed.
  if (!error.empty()) return command_error(io, name, error);
  if (action == cli::Action::help) {
    std::fputs((usage + "\n" + cli::options_help(groups & ~cli::kOperands)).c_str(), io.out);
    return 0;
  }
  if (action == cli::Action::version) {
    std::fputs(cli::version_text().c_str(), io.out);
    return 0;
  }
  return std::nullopt;
}

bool is_command(std::string_view name) {
  return name == "report" || name == "scan" || name == "cmos" || name == "vm";
}

// Expects a name that is_command accepts: whatever fails the three tests runs cmos, so a new
// command needs a line in both functions.
int run_command(std::string_view name, std::span<const char* const> args,
                const runner::HostIo& io) {
  if (name == "report") return report_command(args, io);
  if (name == "scan") return scan_command(args, io);
  if (name == "vm") return vm_command(args, io);
  return cmos_command(args, io);
}

}  // namespace gm::commands
