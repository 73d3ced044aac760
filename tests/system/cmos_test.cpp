// CMOS register access, the CMOS checksum and the fixed-disk parameter vectors.
#include <gtest/gtest.h>

#include "biostable/biostable.h"
#include "support/harness.h"
#include "system/system.h"
#include "system/test_cmos.h"

namespace gm::test {
namespace {

namespace sys = gm::system;

class Cmos : public ::testing::Test {
 protected:
  std::shared_ptr<TestCmos::Shared> regs = TestCmos::at_setup(0x20);
  TestPc pc{"", with_cmos(regs)};
  void SetUp() override { regs->pc = &pc.pc(); }
};

TEST_F(Cmos, ReadsAndWritesRegistersWithInterruptsMasked) {
  sys::cmos_write(0x1A, 0x2F);
  EXPECT_EQ(regs->regs[0x1A], 0x2F);
  EXPECT_EQ(sys::cmos_read(0x12), 0x20);
  EXPECT_EQ(regs->accesses, 2);
  EXPECT_EQ(regs->unmasked_accesses, 0);
  EXPECT_TRUE(pc.pc().interrupts_enabled());
}

TEST_F(Cmos, ChecksumIsThePlainSumOfRegisters10To2D) {
  struct Case {
    const char* name;
    uint8_t fill;    // every register 10h-2Dh
    uint8_t last;    // then register 2Dh
    uint8_t hi, lo;  // expected 2Eh, 2Fh
  };
  const Case cases[] = {
      {"all zero", 0x00, 0x00, 0x00, 0x00},
      // 29 x A0h + 14h = 1234h
      {"a sum of 1234h is stored high byte first", 0xA0, 0x14, 0x12, 0x34},
      {"the largest sum, 30 x FFh", 0xFF, 0xFF, 0x1D, 0xE2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r = 0x10; r <= 0x2D; ++r) regs->regs[static_cast<std::size_t>(r)] = c.fill;
    regs->regs[0x2D] = c.last;
    regs->regs[0x2E] = 0x77;  // the old checksum is no part of the sum
    regs->regs[0x2F] = 0x99;
    regs->regs[0x0F] = 0x55;  // nor are registers around the range
    regs->regs[0x30] = 0x55;
    regs->accesses = 0;

    sys::set_bios_chksum();
    EXPECT_EQ(regs->regs[0x2E], c.hi);
    EXPECT_EQ(regs->regs[0x2F], c.lo);
    EXPECT_EQ(sys::state.cmoschksum, (c.hi << 8) | c.lo);
    EXPECT_EQ(regs->accesses, 32);
    EXPECT_EQ(regs->unmasked_accesses, 0);
    EXPECT_TRUE(pc.pc().interrupts_enabled());
  }
}

TEST_F(Cmos, SetvectorStoresTheBestTypeEntryUnchanged) {
  biostable::state.besttypeptr = {0xF000, 0xE411};
  sys::setvector(0x46);
  EXPECT_EQ(pc.pc().get_vector(0x46), (machine::FarPtr{0xF000, 0xE411}));
  biostable::state.besttypeptr = {0x1234, 0x0001};
  sys::setvector(0x41);
  EXPECT_EQ(pc.pc().get_vector(0x41), (machine::FarPtr{0x1234, 0x0001}));
}

}  // namespace
}  // namespace gm::test
