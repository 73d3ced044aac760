// The model browser's decoding of a record for its model box (its window records are in
// screens/state.h).
#pragma once

#include "catalogue/catalogue.h"
#include "screens/state.h"
#include "winlib/window.h"

namespace gm::screens {

// Makes r the record the decode flags describe: its model code (or Brenmoor number) in
// tstmodel, the per-model flags cleared, then decoded.
void decode_record(const catalogue::drive_rec& r);
// The interface of the decoded record as the browser shows it after the model code, in its
// field of the model box ("       AT-BUS     "); empty when the flags name none.
const char* interface_field();
// The one feature of the decoded record the browser shows, in its field of the model box
// (" Novell Certified"); blanks when it has none.
const char* feature_field();

}  // namespace gm::screens
