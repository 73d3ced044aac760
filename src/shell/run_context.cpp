#include "shell/run_context.h"

#include <utility>

#include "shell/run.h"

namespace gm::shell {

RunContext::RunContext(machine::PcConfig config, machine::FrontEnd& front)
    : pc_(std::move(config), front) {
  machine::install(&pc_);
  try {
    reset_program_state();
  } catch (...) {
    machine::install(nullptr);  // the destructor of an unfinished object does not run
    throw;
  }
}

RunContext::~RunContext() { machine::install(nullptr); }

}  // namespace gm::shell
