// Text of the system ROM (segment F000) read as the user-type search reads it: any case, and
// text stored with every character twice read as plain text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace gm::biostable {

inline constexpr std::size_t kMaxRomText = 32;

// Which of words (at most 32, each at most kMaxRomText characters) the segment holds as text
// anywhere from offset 0 to FFF1h: bit i for words[i].
uint32_t texts_in_rom(std::span<const char* const> words);

}  // namespace gm::biostable
