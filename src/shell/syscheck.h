// The system-check screen: machine class, BIOS date, the drive types in CMOS, the search for
// a user-definable type, and the manual override for machines not recognised as AT class.
#pragma once

namespace gm::shell {

// Width the lines of the system-check window are padded to, so a later pass covers an
// earlier one.
inline constexpr int check_width = 65;

// Writes text into the top window padded with blanks to width characters, then a newline
// when newline is true.
void padded(const char* text, int width = check_width, bool newline = true);

// Runs the whole screen: opens the window, probes, and loops until c or C. Closes the window.
void system_check();

}  // namespace gm::shell
