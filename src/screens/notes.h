// The interface notes the model browser pops up on Enter: one window per note, each with its
// monochrome twin, and the writers of their texts.
#pragma once

#include "state/state.h"
#include "winlib/window.h"

namespace gm::screens {

using winlib::window_rec;

GM_SCREEN_STATE_EXTERN window_rec scsi1_structure, mono_scsi1_structure;
GM_SCREEN_STATE_EXTERN window_rec scsi2_structure, mono_scsi2_structure;
GM_SCREEN_STATE_EXTERN window_rec ideinfo_structure, mono_ideinfo_structure;
GM_SCREEN_STATE_EXTERN window_rec mfminfo_structure, mono_mfminfo_structure;
GM_SCREEN_STATE_EXTERN window_rec rllinfo_structure, mono_rllinfo_structure;
GM_SCREEN_STATE_EXTERN window_rec esdiinfo_structure, mono_esdiinfo_structure;
GM_SCREEN_STATE_EXTERN window_rec xtbusinfo_structure, mono_xtbusinfo_structure;
GM_SCREEN_STATE_EXTERN window_rec xtatinfo_structure, mono_xtatinfo_structure;

GM_SCREEN_STATE_EXTERN window_rec *scsi1, *mono_scsi1, *scsi2, *mono_scsi2, *ideinfo, *mono_ideinfo,
    *mfminfo, *mono_mfminfo, *rllinfo, *mono_rllinfo, *esdiinfo, *mono_esdiinfo, *xtbusinfo,
    *mono_xtbusinfo, *xtatinfo, *mono_xtatinfo;

// Each writes its note into the top window from the cursor; no note ends in a line break, so
// no note window scrolls.
void write_scsi1();
void write_scsi2();
void write_ide();
void write_mfm();
void write_rll();
void write_esdi();
void write_xtbus();
void write_xtat();

}  // namespace gm::screens
