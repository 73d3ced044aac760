// A machine built for one run of the program, installed as the calling thread's current PC with
// the program's state as at load, for as long as the object lives.
#pragma once

#include "machine/emulated_pc.h"

namespace gm::shell {

class RunContext {
 public:
  // Builds the PC from config over front (which must outlive it), installs it and puts every
  // global of the program back as at load.
  RunContext(machine::PcConfig config, machine::FrontEnd& front);
  // Uninstalls the PC, also when an exception leaves the scope, then ends it.
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  machine::EmulatedPc& pc() { return pc_; }
  [[nodiscard]] const machine::EmulatedPc& pc() const { return pc_; }

 private:
  machine::EmulatedPc pc_;
};

}  // namespace gm::shell
