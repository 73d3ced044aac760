// One catalogue row written with named fields, and its packing into the 46-byte record.
#pragma once

#include "catalogue/catalogue.h"

namespace gm::catalogue::rows {

struct Row {
  const char* model = "";     // Quorvex code without "QX", or "----"
  const char* oldmodel = "";  // Brenmoor number, or ""
  int cyls = 0, heads = 0, wpc = -1, lzone = 0, spt = 0;
  bool zbr = false;  // zone bit recording: spt is the truncated average
  // Custom translation (AT-bus drives); its precompensation and landing zone are ccyls.
  int ccyls = 0, cheads = 0, cspt = 0;
  int xlate_class = 0;
  bool novell = false, q2 = false, scsi2 = false;
};

// Never defined and not constexpr: a string too long for its field stops the build.
void row_string_too_long();

consteval void copy_text(char (&to)[12], const char* from) {
  int i = 0;
  for (; from[i] != '\0'; ++i) {
    if (i == 11) row_string_too_long();
    to[i] = from[i];
  }
}

consteval drive_rec pack(const Row& r) {
  drive_rec d{};
  copy_text(d.model, r.model);
  copy_text(d.oldmodel, r.oldmodel);
  d.xlate_class = static_cast<uint8_t>(r.xlate_class);
  d.cyls = static_cast<uint16_t>(r.cyls);
  d.heads = static_cast<uint8_t>(r.heads);
  d.wpc = static_cast<int16_t>(r.wpc);
  d.lzone = static_cast<int16_t>(r.lzone);
  d.spt = static_cast<uint8_t>(r.spt);
  d.zone_mark = r.zbr ? '*' : ' ';
  d.ccyls = static_cast<uint16_t>(r.ccyls);
  d.cheads = static_cast<uint8_t>(r.cheads);
  d.cwpc = static_cast<int16_t>(r.ccyls);
  d.clzone = static_cast<int16_t>(r.ccyls);
  d.cspt = static_cast<uint8_t>(r.cspt);
  d.novell_cert = r.novell ? 1 : 0;
  d.quorvex2 = r.q2 ? 1 : 0;
  d.scsi_2 = r.scsi2 ? 1 : 0;
  return d;
}

}  // namespace gm::catalogue::rows
