/*
 * Appends formatted pieces to a fixed line buffer, writes text to the screen and tells whether a
 * listing goes nowhere else.
 */
#include "screens/listing_line.h"

#include <cstdarg>
#include <cstdio>

#include "machine/machine.h"
#include "screens/screens.h"

namespace gm::screens {

void listing_line::add(const char* format, ...) {
  if (len_ >= sizeof buf_ - 1) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf_ + len_, sizeof buf_ - len_, format, args);
  va_end(args);
  if (n < 0) {
    buf_[len_] = '\0';
    return;
  }
  // vsnprintf returns the uncut length: 250 characters held plus 20 more gives 270, which the next
  // line brings back to 255.
  len_ += static_cast<std::size_t>(n);
  if (len_ > sizeof buf_ - 1) len_ = sizeof buf_ - 1;
}

void to_screen(const char* text) { machine::pc().std_write(text); }

bool screen_only() { return state.printer != 1 && shell::state.file != 1; }

}  // namespace gm::screens
