#include "shell/run.h"

namespace gm::shell {

int16_t old_pos = 0;
int16_t overide = 0;
uint8_t must_boot = 0;

}  // namespace gm::shell
