// The screen as a PNG picture, encoded by libpng. The web page's build has no libpng and
// makes no pictures: there every picture counts as one that could not be encoded.
#include "frontends/screen_png.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <cstring>

#include "vga/vga.h"

namespace gm::frontends {

#ifdef __EMSCRIPTEN__
std::string screen_png(const machine::ScreenView&) { return {}; }
#else
std::string screen_png(const machine::ScreenView& screen) {
  const std::vector<uint8_t> pixels = vga::render(screen);
  uint8_t colours[16 * 3];
  for (std::size_t i = 0; i < 16; ++i) {
    colours[i * 3] = vga::kPalette[i].r;
    colours[i * 3 + 1] = vga::kPalette[i].g;
    colours[i * 3 + 2] = vga::kPalette[i].b;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = vga::kWidth;
  image.height = vga::kHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), vga::kWidth, colours) ==
      0)
    return {};
  std::string out(size, '\0');
  if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), vga::kWidth,
                                colours) == 0)
    return {};
  out.resize(size);
  return out;
}
#endif

}  // namespace gm::frontends
