// The picture screens: screen images as they lie in text video memory (character, then
// attribute, 80 cells a row; the logo 39 cells a row), each followed by one zero byte that is
// not drawn. The images are made at build time from the picture sources in pictures/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gm::screens {

inline constexpr std::size_t gm120_size = 3680;     // title, rows 0-22
inline constexpr std::size_t credansi_size = 4000;  // trademarks, the whole screen
inline constexpr std::size_t bckgrnd_size = 3840;   // background, rows 0-23
inline constexpr std::size_t logo_size = 312;       // 4 rows of 39 cells
inline constexpr std::size_t model_size = 3680;     // model-number chart, rows 0-22
inline constexpr std::size_t closing_size = 3520;   // closing screen, rows 0-21

extern const uint8_t GM120[gm120_size + 1];
extern const uint8_t CREDANSI[credansi_size + 1];
extern const uint8_t BCKGRND[bckgrnd_size + 1];
extern const uint8_t LOGO[logo_size + 1];
extern const uint8_t MODEL[model_size + 1];
extern const uint8_t CLOSING[closing_size + 1];

}  // namespace gm::screens
