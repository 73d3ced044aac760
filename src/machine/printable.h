// Text from outside (file names, bytes of a ROM) made safe to print on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace gm::machine {

// text with every byte that a terminal could take as a control shown as \xNN (lower-case hex):
// C0 controls and DEL, bytes that are not part of valid UTF-8, and UTF-8's C1 controls
// (U+0080 to U+009F). Printable ASCII and valid UTF-8 from U+00A0 up pass unchanged.
std::string printable(std::string_view text);

}  // namespace gm::machine
