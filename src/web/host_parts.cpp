// What the host runner refers to but a web page has none of: a terminal and PNG files. The
// page always passes its own front end and never asks for --screen-png pictures.
#include <stdexcept>

#include "frontends/screen_png.h"
#include "frontends/terminal.h"

namespace gm::frontends {

TerminalFrontEnd::TerminalFrontEnd() { throw std::runtime_error("a web page has no terminal"); }
TerminalFrontEnd::~TerminalFrontEnd() = default;
std::optional<uint8_t> TerminalFrontEnd::read_key(const machine::ScreenView&) {
  return std::nullopt;
}
bool TerminalFrontEnd::key_waiting() { return false; }
void TerminalFrontEnd::pause(const machine::ScreenView&, int) {}
void TerminalFrontEnd::speaker(int) {}
void TerminalFrontEnd::finish(const std::optional<machine::ScreenView>&, bool) {}
void TerminalFrontEnd::show_notice(const std::vector<std::string>&) {}
std::string terminal_problem() { return "a web page has no terminal"; }

std::string screen_png(const machine::ScreenView&) { return {}; }

}  // namespace gm::frontends
