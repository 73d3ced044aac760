// Key scripts: the text of --keys and --keys-file as the DOS key bytes the program reads.
#include "frontends/key_script.h"

#include "machine/cp437.h"
#include "machine/keys.h"
#include "machine/printable.h"

namespace gm::frontends {
namespace {

// Length of the UTF-8 sequence that starts with lead (0: not a lead byte).
std::size_t utf8_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// A typed non-ASCII character (utf8: its whole UTF-8 sequence) becomes its code page 437 byte,
// as the terminal gives it; -1 when it has none, or when the bytes are not one character (a
// byte that does not continue it, or a longer form than its code point needs).
int cp437_byte(std::string_view utf8) {
  static constexpr uint8_t kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  const std::size_t len = utf8.size();
  char32_t cp = static_cast<uint8_t>(utf8[0]) & kLeadBits[len];
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp < kLeast[len] ? -1 : machine::cp437_from_unicode(cp);
}

// A script can be megabytes long: an error quotes at most the first kExcerpt bytes of the
// text at the fault (whole characters), then "...", made printable.
constexpr std::size_t kExcerpt = 16;

std::string excerpt(std::string_view text) {
  if (text.size() <= kExcerpt) return machine::printable(text);
  std::size_t end = kExcerpt;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return machine::printable(text.substr(0, end)) + "...";
}

}  // namespace

machine::Result<std::vector<uint8_t>> parse_key_script(std::string_view script) {
  std::vector<uint8_t> bytes;
  std::size_t i = 0;
  while (i < script.size()) {
    const auto c = static_cast<uint8_t>(script[i]);
    if (c == '<') {
      if (i + 1 < script.size() && script[i + 1] == '<') {
        bytes.push_back('<');
        i += 2;
        continue;
      }
      const auto close = script.find('>', i + 1);
      if (close == std::string_view::npos) {
        return machine::Error{{},
                              "unclosed key name <" + excerpt(script.substr(i + 1)) + " at byte " +
                                  std::to_string(i + 1)};
      }
      const auto name = script.substr(i + 1, close - i - 1);
      const machine::Key* k = machine::find_key(name);
      if (k == nullptr) {
        return machine::Error{
            {},
            name.size() > kExcerpt
                ? "unknown key name <" + excerpt(name) + " at byte " + std::to_string(i + 1)
                : "unknown key name <" + machine::printable(name) + ">"};
      }
      const machine::KeyBytes typed = machine::dos_bytes(*k);
      bytes.insert(bytes.end(), typed.begin(), typed.end());
      i = close + 1;
      continue;
    }
    const std::size_t len = utf8_length(c);
    if (len == 1) {
      bytes.push_back(c);
      ++i;
      continue;
    }
    const int b = (len == 0 || i + len > script.size()) ? -1 : cp437_byte(script.substr(i, len));
    if (b < 0) {
      return machine::Error{
          {}, "no code page 437 key for the character at byte " + std::to_string(i + 1)};
    }
    bytes.push_back(static_cast<uint8_t>(b));
    i += len;
  }
  return bytes;
}

}  // namespace gm::frontends
