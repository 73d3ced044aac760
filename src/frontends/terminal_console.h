// The user's terminal as the place of a run: the terminal front end, made when the run takes
// the terminal over, the warnings over its first screen, the last screen left there, and the
// note on how its characters were shown.
#pragma once

#include <memory>

#include "frontends/console.h"
#include "frontends/terminal.h"

namespace gm::frontends {

class TerminalConsole final : public Console {
 public:
  std::string problem() override { return terminal_problem(); }
  machine::FrontEnd& front_end() override;
  [[nodiscard]] bool covers_standard_error() const override { return true; }
  void show_notice(const std::vector<std::string>& lines) override;
  void finish(const std::optional<machine::ScreenView>& last, bool cursor_as_dos) override;
  [[nodiscard]] std::string closing_note() const override;

 private:
  std::unique_ptr<TerminalFrontEnd> terminal_;  // set once the terminal is taken over
};

}  // namespace gm::frontends
