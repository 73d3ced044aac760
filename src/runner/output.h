// The program's own output streams, checked: a write that fails, up to the last flush and
// close, is named on standard error, once, with the reason and with what was done all the same.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "machine/result.h"

namespace gm::runner {

// Standard output as a stream that keeps the reason of its first failed write (a full disk, a
// reader that went away), for a standard output that is no terminal. Called once, first thing
// in main.
void keep_standard_output_errors();

// Writes text to out and flushes it. A failure names what failed and why ("standard output:
// No space left on device"); then it counts as named, and close_standard_output does not name
// it again.
machine::Result<void> write_checked(std::FILE* out, std::string_view text);
// Flushes out: the same for what was written to it before.
machine::Result<void> flush_checked(std::FILE* out);

// The end of main: flushes and closes standard output. A failure of any write to it that was
// not named yet is named on standard error ("geomatch[ COMMAND]: standard output: why"), and
// then a status of 0 becomes 1. Returns the status.
int close_standard_output(int status, std::string_view command = {});

}  // namespace gm::runner
