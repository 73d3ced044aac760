// How the PC's characters reach a terminal. In a UTF-8 locale each code page 437 character is
// shown as its Unicode twin. In any other locale the frames, blocks and a few symbols are shown
// with the terminal's own line-drawing set (DEC special graphics, as terminfo's acsc gives
// it), or with plain ASCII stand-ins when the terminal has none; other characters as the
// locale can write them, or as a stand-in.
#pragma once

#include <cstdint>
#include <string>

namespace gm::frontends {

enum class Charset : uint8_t { unicode, line_drawing, ascii };

// Whether the locale of LC_CTYPE (set with setlocale first) writes UTF-8.
bool utf8_locale();

// The line-drawing letter (a character of terminfo's acsc, such as 'q' for a horizontal line)
// that stands for a code point; 0 when there is none.
char line_drawing_code(char32_t cp);

// A printable ASCII character that stands for a code point (itself when it is one).
char ascii_stand_in(char32_t cp);

// The code point as the current locale writes it; empty when the locale cannot.
std::string locale_text(char32_t cp);

// The one-line notice for the end of a run in a locale that is not UTF-8; empty for unicode.
std::string charset_notice(Charset charset);

}  // namespace gm::frontends
