// The place a run is shown in when it is not headless (the user's terminal, a web page), as
// the runner knows it: its front end, and what a run there starts and ends with. Every step
// but the front end has a default that does nothing, for a place that has no such thing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "machine/frontend.h"

namespace gm::frontends {

class Console {
 public:
  virtual ~Console() = default;

  // Why the program cannot be shown here; empty when it can. Asked before anything is opened.
  virtual std::string problem() { return {}; }

  // Takes the place over for the run and gives its front end, which lives as long as the
  // console; throws std::runtime_error when the place cannot be taken over.
  virtual machine::FrontEnd& front_end() = 0;

  // Whether the place, once taken over, hides what is written to standard error (a terminal):
  // then the run's warnings go into a notice and are written when the place is given back.
  [[nodiscard]] virtual bool covers_standard_error() const { return false; }

  // Shows lines over the first screen until a key is read: what the user must see before
  // anything happens.
  virtual void show_notice(const std::vector<std::string>& lines) { (void)lines; }

  // Gives the place back at the end of the run; with a last screen, leaves it visible there
  // (with cursor_as_dos drawn as a DOS prompt would find it).
  virtual void finish(const std::optional<machine::ScreenView>& last, bool cursor_as_dos) {
    (void)last;
    (void)cursor_as_dos;
  }

  // One line for standard error after the run (how the place showed it); empty for none.
  [[nodiscard]] virtual std::string closing_note() const { return {}; }
};

}  // namespace gm::frontends
