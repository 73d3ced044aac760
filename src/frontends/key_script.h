// Key scripts as --keys and --keys-file give them: the keys a headless run types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/result.h"

namespace gm::frontends {

// The DOS function 07h bytes a script types (extended keys as 0, scan code), or why the script
// is unusable (an unknown key name, ...). Every character stands for itself, except <NAME> for
// a special key and << for a literal <.
machine::Result<std::vector<uint8_t>> parse_key_script(std::string_view script);

}  // namespace gm::frontends
