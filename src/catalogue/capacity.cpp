// Capacity arithmetic: total sectors and decimal megabytes of a geometry, for the current
// record's physical and custom geometries.
#include "catalogue/catalogue.h"
#include "state/state.h"

namespace gm::catalogue {

GM_STATE(float) lbas = 0, meg = 0, clbas = 0, cmeg = 0, drivelbas = 0, bestlbas = 0;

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

void drive_lbas() { drivelbas = total_sectors(dtptr->cyls, dtptr->heads, dtptr->spt); }

void calc_params() {
  const drive_rec& rec = *dtptr;
  if (plausible(rec.cyls, rec.heads, rec.spt, rec.lzone)) {
    lbas = total_sectors(rec.cyls, rec.heads, rec.spt);
    meg = megabytes(lbas);
  } else {
    lbas = 0;
    meg = 0;
  }
  if (plausible(rec.ccyls, rec.cheads, rec.cspt, rec.clzone)) {
    clbas = total_sectors(rec.ccyls, rec.cheads, rec.cspt);
    cmeg = megabytes(clbas);
  } else {
    clbas = 0;
    cmeg = 0;
  }
}

}  // namespace gm::catalogue
