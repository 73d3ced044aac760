// Single key bytes for the waits and the system-check screen.
#pragma once

#include <cstdint>

namespace gm::shell {

// Reads one key byte without echo. An extended key (0, then its scan code) comes back as 0
// with its scan code consumed, so a scan code that happens to equal a letter is never taken
// for that letter.
uint8_t read_plain_key();

}  // namespace gm::shell
