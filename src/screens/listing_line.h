// One line of a listing, built from printf-style pieces, and where it goes.
#pragma once

#include <cstddef>

namespace gm::screens {

class listing_line {
 public:
  // Appends formatted text; what does not fit in the buffer is cut off.
  void add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[nodiscard]] const char* text() const { return buf_; }
  void clear() {
    len_ = 0;
    buf_[0] = '\0';
  }

 private:
  char buf_[256] = {};
  std::size_t len_ = 0;
};

// Formatted output to the screen: DOS standard output at the cursor.
void to_screen(const char* text);

// Neither the printer nor the file is chosen: the listing pauses at page ends.
bool screen_only();

}  // namespace gm::screens
