// Guessing from the system ROM's text whether the BIOS offers a user-definable drive type.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "biostable/biostable.h"
#include "biostable/rom_text.h"
#include "biostable/state.h"
#include "machine/rom_scan.h"
#include "services/services.h"

namespace gm::biostable {

namespace {

constexpr uint16_t rom_seg = 0xF000;
constexpr uint32_t last_start = 0xFFF1;
constexpr unsigned window_len = 20;
using Words = const char* const (&)[4];

uint8_t lower(uint8_t b) { return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 32) : b; }

// Compares the window (of len bytes) with a word over the word's length, ignoring case; a NUL
// in the window is a mismatch.
bool matches(const uint8_t* window, const char* word, std::size_t len_window = window_len) {
  const std::size_t len = std::strlen(word);
  if (len > len_window) return false;
  for (std::size_t i = 0; i < len; ++i) {
    if (window[i] == 0) return false;
    if (lower(window[i]) != lower(static_cast<uint8_t>(word[i]))) return false;
  }
  return true;
}

// The first offset of rom from begin up to below end that holds the byte first and starts one
// of the words, with the word.
std::optional<CustomText> first_from(std::span<const uint8_t> rom, uint8_t first, Words words,
                                     std::size_t begin, std::size_t end) {
  const uint8_t* const base = rom.data();
  const uint8_t* const stop = base + end;
  for (const uint8_t* p = base + begin; p < stop; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, first, static_cast<std::size_t>(stop - p)));
    if (p == nullptr) return std::nullopt;
    const auto off = static_cast<std::size_t>(p - base);
    // Some ROMs hold their text with every character twice. Offsets wrap within the segment.
    const std::size_t step = rom[(off + 1) & 0xFFFF] == first ? 2 : 1;
    // Most offsets fail at the second letter already: look at it before the whole window.
    const uint8_t second = rom[(off + step) & 0xFFFF];
    bool maybe = false;
    for (const char* w : words)
      maybe = maybe || w[0] == '\0' || w[1] == '\0' ||
              (second != 0 && lower(second) == lower(static_cast<uint8_t>(w[1])));
    if (!maybe) continue;
    uint8_t window[window_len];
    for (std::size_t i = 0; i < window_len; ++i) window[i] = rom[(off + i * step) & 0xFFFF];
    for (const char* w : words)
      if (matches(window, w)) {
        CustomText found{machine::FarPtr{rom_seg, static_cast<uint16_t>(off)}, w, {}};
        for (std::size_t i = 0; i < std::strlen(w); ++i)
          found.text[i] = static_cast<char>(window[i]);
        return found;
      }
  }
  return std::nullopt;
}

// The lowest offset of F000, up to last_start, where one of the words starts, with the word. A
// word may start at every offset whose byte is the word's first letter in either case; each
// such byte is looked for on its own, at the speed of memchr, a block of the segment at a time
// for all of them: the first block with a find holds the lowest, and the search ends there.
std::optional<CustomText> search(Words words) {
  std::vector<uint8_t> scratch;
  const std::span<const uint8_t> rom = machine::segment_bytes(machine::pc(), rom_seg, scratch);
  uint8_t firsts[8];
  std::size_t count = 0;
  for (const char* w : words) {
    const uint8_t l = lower(static_cast<uint8_t>(w[0]));
    const uint8_t cases[2] = {l, static_cast<uint8_t>(l >= 'a' && l <= 'z' ? l - 32 : l)};
    for (const uint8_t b : cases)
      if (std::find(firsts, firsts + count, b) == firsts + count) firsts[count++] = b;
  }
  constexpr std::size_t block = 4096;
  for (std::size_t from = 0; from <= last_start; from += block) {
    const std::size_t to = std::min<std::size_t>(from + block, std::size_t{last_start} + 1);
    std::optional<CustomText> best;
    for (std::size_t i = 0; i < count; ++i)
      if (auto found = first_from(rom, firsts[i], words, from, best ? best->where.off : to))
        best = found;
    if (best) return best;
  }
  return std::nullopt;
}

// The len bytes of text that start at off: each byte, or every second one where the text is
// stored with every character twice (the byte after the first is the first again). Offsets wrap
// within the segment.
void read_window(std::span<const uint8_t> rom, std::size_t off, uint8_t* window, std::size_t len) {
  const std::size_t step = rom[(off + 1) & 0xFFFF] == rom[off] ? 2 : 1;
  for (std::size_t i = 0; i < len; ++i) window[i] = rom[(off + i * step) & 0xFFFF];
}

constexpr const char* custom_words[4] = {"custom", "user type", "user defined", "user-defined"};

}  // namespace

uint32_t texts_in_rom(std::span<const char* const> words) {
  std::size_t len = window_len;
  for (const char* w : words) len = std::max(len, std::strlen(w));
  if (words.size() > 32 || len > kMaxRomText) return 0;
  std::vector<uint8_t> scratch;
  const std::span<const uint8_t> rom = machine::segment_bytes(machine::pc(), rom_seg, scratch);
  const uint8_t* const base = rom.data();
  const uint8_t* const stop = base + last_start + 1;
  const uint32_t all = words.size() == 32 ? ~uint32_t{0} : (uint32_t{1} << words.size()) - 1;
  uint32_t found = 0;
  // Each first letter, in either case, is looked for once, at the speed of memchr; an offset
  // whose next letter starts no word left is passed over before the whole window is read.
  uint8_t firsts[2 * 32];
  std::size_t nfirsts = 0;
  for (const char* w : words) {
    const uint8_t l = lower(static_cast<uint8_t>(w[0]));
    for (const uint8_t b : {l, static_cast<uint8_t>(l >= 'a' && l <= 'z' ? l - 32 : l)})
      if (std::find(firsts, firsts + nfirsts, b) == firsts + nfirsts) firsts[nfirsts++] = b;
  }
  uint8_t window[kMaxRomText];
  for (std::size_t f = 0; f < nfirsts && found != all; ++f) {
    const uint8_t first = lower(firsts[f]);
    for (const uint8_t* p = base; p < stop && found != all; ++p) {
      p = static_cast<const uint8_t*>(
          std::memchr(p, firsts[f], static_cast<std::size_t>(stop - p)));
      if (p == nullptr) break;
      const auto off = static_cast<std::size_t>(p - base);
      const std::size_t step = rom[(off + 1) & 0xFFFF] == *p ? 2 : 1;
      const uint8_t second = lower(rom[(off + step) & 0xFFFF]);
      uint32_t maybe = 0;
      for (std::size_t j = 0; j < words.size(); ++j)
        if (lower(static_cast<uint8_t>(words[j][0])) == first &&
            (words[j][1] == '\0' || lower(static_cast<uint8_t>(words[j][1])) == second))
          maybe |= uint32_t{1} << j;
      if ((maybe & ~found) == 0) continue;
      read_window(rom, off, window, len);
      for (std::size_t j = 0; j < words.size(); ++j)
        if (((maybe >> j) & 1) != 0 && matches(window, words[j], len)) found |= uint32_t{1} << j;
    }
  }
  return found;
}

int searchbios(const char* w1, const char* w2, const char* w3, const char* w4) {
  const char* const words[4] = {w1, w2, w3, w4};
  return search(words) ? 1 : 0;
}

std::optional<CustomText> find_custom_text() { return search(custom_words); }

void findcustom() {
  if (searchbios(custom_words[0], custom_words[1], custom_words[2], custom_words[3]) == 1)
    state.foundcustom = 1;
  shell::dly(1);
}

}  // namespace gm::biostable
