// A CMOS for tests: 64 registers in memory, writes to chosen registers that fail as an image
// that cannot be saved does, and a record of whether interrupts were masked at each access.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

#include "machine/cmos.h"
#include "machine/emulated_pc.h"

namespace gm::test {

class TestCmos final : public machine::Cmos {
 public:
  struct Shared {
    std::array<uint8_t, 64> regs{};
    std::set<std::size_t> failing;            // writes to these are refused
    const machine::EmulatedPc* pc = nullptr;  // set once the machine exists
    int accesses = 0;
    int unmasked_accesses = 0;  // accesses while interrupts were enabled
  };

  explicit TestCmos(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

  [[nodiscard]] std::size_t size() const override { return s_->regs.size(); }
  uint8_t read(std::size_t reg) override {
    note();
    return reg < s_->regs.size() ? s_->regs[reg] : 0xFF;
  }
  bool write(std::size_t reg, uint8_t value) override {
    note();
    if (reg >= s_->regs.size() || s_->failing.count(reg) != 0) return false;
    s_->regs[reg] = value;
    return true;
  }

  // A valid AT setup with the given drive-type registers and a right checksum.
  static std::shared_ptr<Shared> at_setup(uint8_t types, uint8_t ext0 = 0, uint8_t ext1 = 0) {
    auto s = std::make_shared<Shared>();
    s->regs[0x10] = 0x40;
    s->regs[0x12] = types;
    s->regs[0x14] = 0x0D;
    s->regs[0x15] = 0x80;
    s->regs[0x16] = 0x02;
    s->regs[0x19] = ext0;
    s->regs[0x1A] = ext1;
    s->regs[0x32] = 0x19;
    s->regs[0x2E] = static_cast<uint8_t>(sum(*s) >> 8);
    s->regs[0x2F] = static_cast<uint8_t>(sum(*s) & 0xFF);
    return s;
  }
  static uint16_t sum(const Shared& s) {
    uint16_t total = 0;
    for (std::size_t r = 0x10; r <= 0x2D; ++r) total = static_cast<uint16_t>(total + s.regs[r]);
    return total;
  }
  static uint16_t stored_sum(const Shared& s) {
    return static_cast<uint16_t>((s.regs[0x2E] << 8) | s.regs[0x2F]);
  }

 private:
  void note() const {
    if (s_->pc == nullptr) return;  // the machine's own power-on check
    ++s_->accesses;
    if (s_->pc->interrupts_enabled()) ++s_->unmasked_accesses;
  }
  std::shared_ptr<Shared> s_;
};

inline machine::PcConfig with_cmos(const std::shared_ptr<TestCmos::Shared>& s) {
  machine::PcConfig c;
  c.cmos = std::make_unique<TestCmos>(s);
  return c;
}

}  // namespace gm::test
