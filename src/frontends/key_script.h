// Key scripts as --keys and --keys-file give them: the keys a headless run types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gm::frontends {

struct KeyScriptResult {
  std::vector<uint8_t> bytes;  // DOS function 07h bytes (extended keys as 0, scan code)
  std::string error;           // non-empty: the script is unusable (unknown key name, ...)
};
// Every character stands for itself, except <NAME> for a special key and << for a literal <.
KeyScriptResult parse_key_script(std::string_view script);

}  // namespace gm::frontends
