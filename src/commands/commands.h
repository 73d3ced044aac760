// The commands beside the full-screen program: report, scan, cmos and vm. Each takes the
// arguments after its name and returns the exit status (0 done, 2 unusable options or input
// with a one-line reason, 1 anything else that went wrong).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"
#include "runner/runner.h"

namespace gm::commands {

// Whether name is one of the commands.
bool is_command(std::string_view name);
int run_command(std::string_view name, std::span<const char* const> args, const runner::HostIo& io);

// Parses a command's arguments (options of groups). Returns the exit status when the command is
// done with that: 0 after --help (usage, then the options' help) or --version, 2 for unusable
// options with the reason on io.err; nullopt when the command goes on with parsed.
// (parsed_command is that last step, once the options are parsed.)
std::optional<int> parsed_command(std::string_view name, cli::Action action,
                                  const std::string& error, unsigned groups,
                                  const std::string& usage, const runner::HostIo& io);
template <class T>
std::optional<int> parse_command(std::string_view name, std::span<const char* const> args,
                                 unsigned groups, const std::string& usage,
                                 const runner::HostIo& io, cli::Parsed<T>& parsed) {
  parsed = cli::parse_options_as<T>(args, groups);
  return parsed_command(name, parsed.action, parsed.error, groups, usage, io);
}

// Writes "geomatch NAME: LINE" to io.err and returns status, for a command's refusals.
int command_error(const runner::HostIo& io, std::string_view name, const std::string& line,
                  int status = 2);

int report_command(std::span<const char* const> args, const runner::HostIo& io);
int scan_command(std::span<const char* const> args, const runner::HostIo& io);
int cmos_command(std::span<const char* const> args, const runner::HostIo& io);
// cmos --new and --copy-setup, with the options parsed.
int cmos_setup_command(const cli::CmosToolOptions& options, const runner::HostIo& io);
int vm_command(std::span<const char* const> args, const runner::HostIo& io);

}  // namespace gm::commands
