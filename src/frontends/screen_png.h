// The screen as a PNG picture, drawn by the VGA renderer.
#pragma once

#include <string>

#include "machine/frontend.h"

namespace gm::frontends {

// The PNG file's bytes (a 16-colour palette image of 720x400 pixels, blink in its visible
// phase); empty when the picture could not be encoded.
std::string screen_png(const machine::ScreenView& screen);

}  // namespace gm::frontends
