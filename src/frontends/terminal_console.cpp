// The user's terminal as the place of a run.
#include "frontends/terminal_console.h"

namespace gm::frontends {

machine::FrontEnd& TerminalConsole::front_end() {
  // Made on the first call and kept; if the constructor throws, terminal_ stays empty and a later
  // call tries again.
  if (!terminal_) terminal_ = std::make_unique<TerminalFrontEnd>();
  return *terminal_;
}

void TerminalConsole::show_notice(const std::vector<std::string>& lines) {
  // Before front_end() has made the terminal there is nowhere to show the lines, and they are
  // dropped.
  if (terminal_) terminal_->show_notice(lines);
}

void TerminalConsole::finish(const std::optional<machine::ScreenView>& last, bool cursor_as_dos) {
  if (terminal_) terminal_->finish(last, cursor_as_dos);
}

std::string TerminalConsole::closing_note() const {
  return terminal_ ? charset_notice(terminal_->charset()) : std::string();
}

}  // namespace gm::frontends
