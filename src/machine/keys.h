// The special keys of the PC keyboard as DOS direct console input (function 07h) gives them:
// a key with a character code as that byte, an extended key as 0 and then its scan code. The
// names are the key script's (<Enter>, <F1>); the script parser, the terminal's key mapping,
// the help and the window library's key codes are all made from this one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gm::machine {

struct Key {
  std::string_view name;
  uint8_t ascii;  // the character code; 0: an extended key
  uint8_t scan;   // the scan code
  constexpr bool extended() const { return ascii == 0; }
};

// The order is the help's; the function keys come last, F1 to F10.
inline constexpr Key kKeys[] = {
    {"Enter", 0x0D, 0x1C}, {"Esc", 0x1B, 0x01}, {"Tab", 0x09, 0x0F}, {"Bksp", 0x08, 0x0E},
    {"Up", 0, 0x48},       {"Down", 0, 0x50},   {"Left", 0, 0x4B},   {"Right", 0, 0x4D},
    {"PgUp", 0, 0x49},     {"PgDn", 0, 0x51},   {"Home", 0, 0x47},   {"End", 0, 0x4F},
    {"Ins", 0, 0x52},      {"Del", 0, 0x53},    {"F1", 0, 0x3B},     {"F2", 0, 0x3C},
    {"F3", 0, 0x3D},       {"F4", 0, 0x3E},     {"F5", 0, 0x3F},     {"F6", 0, 0x40},
    {"F7", 0, 0x41},       {"F8", 0, 0x42},     {"F9", 0, 0x43},     {"F10", 0, 0x44},
};

// The key of this name, as the table spells it. In a constant expression a name that is not
// in the table does not compile.
constexpr const Key& key(std::string_view name) {
  for (const Key& k : kKeys)
    if (k.name == name) return k;
  throw "no key of that name";
}

// The key of this name in any case (key scripts); null when there is none.
constexpr const Key* find_key(std::string_view name) {
  auto lower = [](char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  };
  for (const Key& k : kKeys) {
    if (k.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(k.name[i]) == lower(name[i]);
    if (same) return &k;
  }
  return nullptr;
}

// The bytes DOS gives for a key: its character code, or 0 and then its scan code.
struct KeyBytes {
  uint8_t bytes[2];
  std::size_t size;
  constexpr const uint8_t* begin() const { return bytes; }
  constexpr const uint8_t* end() const { return bytes + size; }
};
constexpr KeyBytes dos_bytes(const Key& k) {
  return k.extended() ? KeyBytes{{0, k.scan}, 2} : KeyBytes{{k.ascii, 0}, 1};
}

// The window library's code of a key: its character code, or its scan code times 256.
constexpr int key_code(std::string_view name) {
  const Key& k = key(name);
  return k.extended() ? k.scan * 256 : k.ascii;
}

}  // namespace gm::machine
