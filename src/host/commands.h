// The commands beside the full-screen program: report, scan and cmos. Each takes the
// arguments after its name and returns the exit status (0 done, 2 unusable options or input
// with a one-line reason, 1 anything else that went wrong).
#pragma once

#include <span>
#include <string_view>

#include "host/runner.h"

namespace gm::host {

// Whether name is one of the commands.
bool is_command(std::string_view name);
int run_command(std::string_view name, std::span<const char* const> args, const HostIo& io);

int report_command(std::span<const char* const> args, const HostIo& io);
int scan_command(std::span<const char* const> args, const HostIo& io);
int cmos_command(std::span<const char* const> args, const HostIo& io);

}  // namespace gm::host
