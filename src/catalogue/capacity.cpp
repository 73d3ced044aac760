// Capacity arithmetic: total sectors and decimal megabytes of a geometry, for the current
// record's physical and custom geometries.
#include "catalogue/catalogue.h"
#include "catalogue/state.h"

namespace gm::catalogue {

float megabytes(float sectors) {
  return static_cast<float>(static_cast<double>(sectors) * 512.0 / 1000000.0);
}

namespace {

// A geometry the program can size: 1..64 heads, cylinders and sectors present, a landing
// zone that is not negative.
bool plausible(unsigned cyls, unsigned heads, unsigned spt, int lzone) {
  return heads >= 1 && heads <= 64 && cyls >= 1 && spt >= 1 && lzone >= 0;
}

}  // namespace

void drive_lbas() {
  state.drivelbas = total_sectors(state.dtptr->cyls, state.dtptr->heads, state.dtptr->spt);
}

void calc_params() {
  const drive_rec& rec = *state.dtptr;
  if (plausible(rec.cyls, rec.heads, rec.spt, rec.lzone)) {
    state.lbas = total_sectors(rec.cyls, rec.heads, rec.spt);
    state.meg = megabytes(state.lbas);
  } else {
    state.lbas = 0;
    state.meg = 0;
  }
  if (plausible(rec.ccyls, rec.cheads, rec.cspt, rec.clzone)) {
    state.clbas = total_sectors(rec.ccyls, rec.cheads, rec.cspt);
    state.cmeg = megabytes(state.clbas);
  } else {
    state.clbas = 0;
    state.cmeg = 0;
  }
}

}  // namespace gm::catalogue
