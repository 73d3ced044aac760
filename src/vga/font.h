// The 8x16 glyphs of the 256 code page 437 characters: Terminus Font by Dimitar Zhekov (SIL
// Open Font License 1.1), taken from Debian's fonts-terminus-otb at build time.
#pragma once

#include <array>
#include <cstdint>

namespace gm::vga {

// 16 rows a glyph, top first; the leftmost of the 8 pixels is bit 7.
extern const std::array<std::array<uint8_t, 16>, 256> kFont;

}  // namespace gm::vga
