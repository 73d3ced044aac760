// CMOS register access, the CMOS checksum and the fixed-disk parameter vectors.
#include <cstdint>

#include "biostable/biostable.h"
#include "machine/cmos_sum.h"
#include "system/state.h"
#include "system/system.h"

namespace gm::system {

using machine::pc;

namespace {

constexpr uint16_t index_port = 0x70;
constexpr uint16_t data_port = 0x71;

}  // namespace

uint8_t cmos_read(uint8_t reg) {
  machine::Machine& m = pc();
  m.disable();
  m.outportb(index_port, reg);
  const uint8_t v = m.inportb(data_port);
  m.enable();
  return v;
}

void cmos_write(uint8_t reg, uint8_t value) {
  machine::Machine& m = pc();
  m.disable();
  m.outportb(index_port, reg);
  m.outportb(data_port, value);
  m.enable();
}

void set_bios_chksum() {
  machine::Machine& m = pc();
  state.cmoschksum = 0;
  // The sum and its store are one masked stretch, so the stored sum matches what was summed.
  m.disable();
  state.cmoschksum = machine::cmos_sum([&](uint8_t r) {
    m.outportb(index_port, r);
    return m.inportb(data_port);
  });
  m.outportb(index_port, machine::kCmosSumHigh);
  m.outportb(data_port, static_cast<uint8_t>(state.cmoschksum >> 8));
  m.outportb(index_port, machine::kCmosSumLow);
  m.outportb(data_port, static_cast<uint8_t>(state.cmoschksum & 0xFF));
  m.enable();
}

void setvector(uint8_t vector) { pc().set_vector(vector, biostable::state.besttypeptr); }

}  // namespace gm::system
