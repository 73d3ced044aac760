/*
 * Finds what a terminal can show for a code point when the locale does not write UTF-8. One table,
 * searched by find, serves both line_drawing_code and ascii_stand_in, while locale_text asks the C
 * library for the locale's own bytes. The locale checks read the process's current locale, so
 * setlocale has to run first, as the TerminalFrontEnd constructor does before it chooses glyphs.
 */
#include "frontends/terminal_glyphs.h"

#include <langinfo.h>

#include <array>
#include <climits>
#include <cstring>
#include <cwchar>

namespace gm::frontends {
namespace {

struct StandIn {
  char32_t cp;
  char line_drawing;  // acsc letter, 0: none
  char ascii;
};

// Double lines become the single lines of the line-drawing set; the half blocks its top and
// bottom scan lines.
constexpr std::array<StandIn, 67> kStandIns = {{
    {U'│', 'x', '|'}, {U'║', 'x', '|'}, {U'─', 'q', '-'}, {U'═', 'q', '='}, {U'┌', 'l', '+'},
    {U'╔', 'l', '+'}, {U'╓', 'l', '+'}, {U'╒', 'l', '+'}, {U'┐', 'k', '+'}, {U'╗', 'k', '+'},
    {U'╖', 'k', '+'}, {U'╕', 'k', '+'}, {U'└', 'm', '+'}, {U'╚', 'm', '+'}, {U'╙', 'm', '+'},
    {U'╘', 'm', '+'}, {U'┘', 'j', '+'}, {U'╝', 'j', '+'}, {U'╜', 'j', '+'}, {U'╛', 'j', '+'},
    {U'├', 't', '+'}, {U'╠', 't', '+'}, {U'╟', 't', '+'}, {U'╞', 't', '+'}, {U'┤', 'u', '+'},
    {U'╣', 'u', '+'}, {U'╢', 'u', '+'}, {U'╡', 'u', '+'}, {U'┬', 'w', '+'}, {U'╦', 'w', '+'},
    {U'╥', 'w', '+'}, {U'╤', 'w', '+'}, {U'┴', 'v', '+'}, {U'╩', 'v', '+'}, {U'╨', 'v', '+'},
    {U'╧', 'v', '+'}, {U'┼', 'n', '+'}, {U'╬', 'n', '+'}, {U'╫', 'n', '+'}, {U'╪', 'n', '+'},
    {U'█', '0', '#'}, {U'▌', '0', '#'}, {U'▐', '0', '#'}, {U'▓', 'a', '#'}, {U'▒', 'a', ':'},
    {U'░', 'a', '.'}, {U'▀', 'o', '"'}, {U'▄', 's', '_'}, {U'■', '~', 'o'}, {U'°', 'f', 'o'},
    {U'±', 'g', '+'}, {U'·', '~', '.'}, {U'∙', '~', '.'}, {U'•', '~', 'o'}, {U'≤', 'y', '<'},
    {U'≥', 'z', '>'}, {U'π', '{', 'n'}, {U'£', '}', 'L'}, {U'♦', '`', '*'}, {U'↑', '-', '^'},
    {U'↓', '.', 'v'}, {U'→', '+', '>'}, {U'←', ',', '<'}, {U'▲', '-', '^'}, {U'▼', '.', 'v'},
    {U'►', '+', '>'}, {U'◄', ',', '<'},
}};

// A plain linear search; null means the code point has no row, and each caller then supplies its
// own default.
const StandIn* find(char32_t cp) {
  for (const StandIn& s : kStandIns)
    if (s.cp == cp) return &s;
  return nullptr;
}

}  // namespace

bool utf8_locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

char line_drawing_code(char32_t cp) {
  const StandIn* s = find(cp);
  return s != nullptr ? s->line_drawing : '\0';
}

char ascii_stand_in(char32_t cp) {
  // Printable ASCII stands for itself; 0x7F is left out because it is a control character, and
  // ends as '?'.
  if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
  if (cp == 0 || cp == 0xA0) return ' ';
  const StandIn* s = find(cp);
  // For example U'═' gives '=', while U'é' has no row and gives '?'.
  return s != nullptr ? s->ascii : '?';
}

std::string locale_text(char32_t cp) {
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp), &state);
  // wcrtomb returns -1 for a character the locale cannot encode. For code point 0 it writes one
  // NUL byte, so that result is not empty.
  if (n == static_cast<std::size_t>(-1)) return {};
  return std::string(buf, n);
}

std::string charset_notice(Charset charset) {
  if (charset == Charset::unicode) return {};
  return std::string("locale not UTF-8: frames use ") +
         (charset == Charset::line_drawing ? "the line-drawing set" : "ASCII stand-ins") +
         "; try LANG=C.UTF-8";
}

}  // namespace gm::frontends
