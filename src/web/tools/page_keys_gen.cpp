// Build tool: writes the web page's key table (keys.js) from the program's own (machine/keys.h):
// for each key its name as key scripts write it, the browser's name of it (KeyboardEvent.key)
// and the bytes DOS gives for it. Shift+Tab gives the Tab key's scan code as an extended key,
// as the BIOS does.
//
// Usage: page_keys_gen OUTPUT
#include <cstdio>
#include <string>
#include <string_view>

#include "machine/keys.h"

namespace {

// The browser's names that differ from the key script's; the others are the same.
constexpr std::string_view kBrowserNames[][2] = {
    {"Esc", "Escape"},     {"Bksp", "Backspace"},   {"Up", "ArrowUp"},  {"Down", "ArrowDown"},
    {"Left", "ArrowLeft"}, {"Right", "ArrowRight"}, {"PgUp", "PageUp"}, {"PgDn", "PageDown"},
    {"Ins", "Insert"},     {"Del", "Delete"},
};

std::string_view browser_name(std::string_view name) {
  for (const auto& pair : kBrowserNames)
    if (pair[0] == name) return pair[1];
  return name;
}

std::string bytes_of(const gm::machine::KeyBytes& bytes) {
  std::string out = "[";
  for (const uint8_t b : bytes) out += (out.size() > 1 ? ", " : "") + std::to_string(b);
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_keys_gen OUTPUT\n");
    return 1;
  }
  std::string js =
      "// The keys of the PC keyboard that the program reads, made from its own table by\n"
      "// page_keys_gen: the key script's name, the browser's name (KeyboardEvent.key) and the\n"
      "// bytes DOS gives for the key (with Shift, where that differs). Do not edit.\n"
      "'use strict';\n"
      "const geomatchKeys = [\n";
  for (const gm::machine::Key& k : gm::machine::kKeys) {
    js += "  { name: '" + std::string(k.name) + "', key: '" + std::string(browser_name(k.name)) +
          "', bytes: " + bytes_of(gm::machine::dos_bytes(k));
    if (k.name == "Tab") js += ", shiftBytes: " + bytes_of({{0, k.scan}, 2});
    js += " },\n";
  }
  js += "];\n";
  std::FILE* out = std::fopen(argv[1], "wb");
  const bool written = out && std::fwrite(js.data(), 1, js.size(), out) == js.size();
  if (!out || std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
