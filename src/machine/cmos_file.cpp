#include "machine/cmos.h"

namespace gm::machine {

CmosOpenResult open_cmos_file(const std::string& path) {
  CmosOpenResult r;
  r.error = path + ": CMOS image files are not supported yet";
  return r;
}

}  // namespace gm::machine
