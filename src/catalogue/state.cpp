#include <cstring>

#include "catalogue/catalogue.h"

namespace gm::catalogue {

// Puts this folder's globals back as at load. Each global defined in this folder is listed here.
void reset_state() {
  dtptr = nullptr;
  std::memset(tstmodel, 0, sizeof tstmodel);
  ide = embxt = scsi = esdi = mfm = rll = wpcreq = novell_cert = netware_rdy = mac = sync = 0;
  zbr = quorvex2 = s2_12 = s3_12 = s5_14 = s1_height = half_height = full_height = 0;
  scsi_2 = 0;
  lbas = meg = clbas = cmeg = drivelbas = bestlbas = 0;
}

}  // namespace gm::catalogue
