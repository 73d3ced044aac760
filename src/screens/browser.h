// The model browser's window records (each with its monochrome twin) and their pointer globals.
#pragma once

#include "winlib/window.h"

namespace gm::screens {

extern winlib::window_rec get_model_structure, mono_get_model_structure;  // model box
extern winlib::window_rec params_structure, mono_params_structure;        // parameter box
extern winlib::window_rec models_mnuwnd, mono_models_mnuwnd;              // model list

extern winlib::window_rec *get_model, *mono_get_model;
extern winlib::window_rec *params, *mono_params;
extern winlib::window_rec *models, *mono_models;

}  // namespace gm::screens
