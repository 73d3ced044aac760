// The catalogue's globals: the current record, its decode flags and its capacity figures, one
// set per thread that runs the program.
#pragma once

#include <cstdint>

namespace gm::catalogue {

struct drive_rec;

struct State {
  // The current record and the decoder's work copy of its model string.
  const drive_rec* dtptr = nullptr;
  char tstmodel[12] = {};
  // Decode flags, set to 1 by what_interface, reset by clear_vars.
  int16_t ide = 0, embxt = 0, scsi = 0, esdi = 0, mfm = 0, rll = 0, wpcreq = 0, novell_cert = 0,
          netware_rdy = 0, mac = 0, sync = 0, zbr = 0, quorvex2 = 0, s2_12 = 0, s3_12 = 0,
          s5_14 = 0, s1_height = 0, half_height = 0, full_height = 0;
  uint8_t scsi_2 = 0;
  // Capacity figures (single precision, sector counts stay far below 2^24).
  float lbas = 0, meg = 0, clbas = 0, cmeg = 0, drivelbas = 0, bestlbas = 0;
  bool operator==(const State&) const = default;
};
extern thread_local constinit State state;

}  // namespace gm::catalogue
