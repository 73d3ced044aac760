// What the screens' window and menu records are made of.
#pragma once

#include "services/look.h"
#include "winlib/window.h"

namespace gm::screens {

using shell::blue_dialog;
using shell::blue_menu;
using shell::bright_text;
using shell::pick;
using shell::plain_text;
using shell::shade;
using winlib::att_pair;
using winlib::framed;
using winlib::mono_twin;
using winlib::window_rec;

}  // namespace gm::screens
