/*
 * Checks the emulated PC's address space and the loading of ROM images into it. The memory tests
 * poke and peek through segment and offset, covering wrap-around, write protection and the vector
 * table. The mapping tests hand image bytes to the config, so the machine has them in place once
 * the Rig is built, and then look for them at their physical addresses. The RomFiles tests stay on
 * the host side: they write small files to a temporary folder and check what the loaders return or
 * refuse.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <span>

#include "machine/fake_front.h"
#include "machine/rom.h"
#include "support/harness.h"

namespace gm::test {
namespace {

using machine::FarPtr;
using machine::PcConfig;

// Makes test bytes that show where they came from. Since 7 * 256 is a multiple of 256, the first
// term alone would repeat on every page; adding i >> 8 makes neighbouring pages differ, so byte 0
// is the salt and byte 256 is salt + 1. The salt tells two images apart.
std::vector<uint8_t> pattern(std::size_t size, uint8_t salt) {
  std::vector<uint8_t> v(size);
  for (std::size_t i = 0; i < size; ++i)
    v[i] = static_cast<uint8_t>((i * 7 + salt + (i >> 8)) & 0xFF);
  return v;
}

TEST(Memory, AddressesWrapAtOneMebibyte) {
  Rig rig;
  // FFFF:0010 is physical 00000h, as on an 8086 (no A20 line).
  rig.pc.pokeb(0xFFFF, 0x0010, 0x5A);
  EXPECT_EQ(rig.pc.peekb(0x0000, 0x0000), 0x5A);
  rig.pc.pokew(0x1234, 0xFFFF, 0xBEEF);  // the high byte goes to offset 0 of the segment
  EXPECT_EQ(rig.pc.peekb(0x1234, 0xFFFF), 0xEF);
  // The offset wraps within the segment: the high byte lands at 12340h, not at the next physical
  // address, 22340h.
  EXPECT_EQ(rig.pc.peekb(0x1234, 0x0000), 0xBE);
}

TEST(Memory, RamAndVideoTakeWritesRomAreaDoesNot) {
  Rig rig;
  // The writable cases include the edges: 9FFF:000F is the last byte below 640 KiB, and B800:0F9F
  // the last of an 80 by 25 text page of 4000 bytes.
  struct Case {
    uint16_t seg, off;
    bool writable;
  } cases[] = {
      {0x0000, 0x0104, true},  {0x9FFF, 0x000F, true},  {0xB800, 0x0F9F, true},
      {0xB000, 0x0000, true},  {0xC000, 0x0000, false}, {0xE000, 0x1234, false},
      {0xF000, 0xE401, false}, {0xF000, 0xFFFE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.seg << ":" << c.off);
    uint8_t before = rig.pc.peekb(c.seg, c.off);
    // The XOR makes the value differ from what is already there, so a write that was ignored
    // cannot pass for one that was taken.
    uint8_t value = static_cast<uint8_t>(before ^ 0xA5);
    rig.pc.pokeb(c.seg, c.off, value);
    EXPECT_EQ(rig.pc.peekb(c.seg, c.off), c.writable ? value : before);
  }
}

TEST(Memory, VectorsAreFarPointersInTheTable) {
  Rig rig;
  // Vector n lies at n * 4, offset word first and segment after it, so 41h is at 0104h. The test
  // sets one vector and peeks it, then pokes another and gets it; a swap of the two words made
  // alike in set_vector and get_vector would still be caught.
  rig.pc.set_vector(0x41, FarPtr{0xF000, 0xE411});
  EXPECT_EQ(rig.pc.peekw(0, 0x41 * 4), 0xE411);
  EXPECT_EQ(rig.pc.peekw(0, 0x41 * 4 + 2), 0xF000);
  rig.pc.pokew(0, 0x46 * 4, 0x0123);
  rig.pc.pokew(0, 0x46 * 4 + 2, 0x4567);
  EXPECT_EQ(rig.pc.get_vector(0x46), (FarPtr{0x4567, 0x0123}));
}

TEST(RomMapping, ImagesEndAtTheTopOfMemory) {
  struct Case {
    std::size_t size;
    uint32_t first;  // physical address of the image's first mapped byte
  } cases[] = {{32 * 1024, 0xF8000}, {64 * 1024, 0xF0000}, {128 * 1024, 0xE0000}, {1000, 0xFFC18}};
  // The first byte is expected at 100000h minus the size: 1000 bytes are 3E8h, which gives FFC18h.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PcConfig config;
    config.system_rom = pattern(c.size, 3);
    Rig rig(std::move(config));
    // Turns a physical address into a segment and an offset below 16, so FFC18h is read as
    // FFC1:0008.
    auto at = [&](uint32_t a) { return rig.pc.peekb(static_cast<uint16_t>(a >> 4), a & 0xF); };
    std::vector<uint8_t> image = pattern(c.size, 3);
    EXPECT_EQ(at(c.first), image.front());
    EXPECT_EQ(at(c.first + static_cast<uint32_t>(c.size / 2)), image[c.size / 2]);
    EXPECT_EQ(at(0xFFFFF), image.back());
    if (c.first > 0xE0000) {
      EXPECT_EQ(at(c.first - 1), 0xFF);  // nothing below the image
    }
  }
}

TEST(RomMapping, SegmentE000IsEmptyUnlessAnOptionRomIsThere) {
  Rig plain;
  EXPECT_EQ(plain.pc.peekb(0xE000, 0x0000), 0xFF);
  EXPECT_EQ(plain.pc.peekw(0xE000, 0x8000), 0xFFFF);

  PcConfig config;
  // Only three bytes are given, so offset 3 lies past the image and must read FFh like empty ROM.
  // The word at offset 0 reads AA55h because the low byte comes first.
  config.option_roms.push_back({0xE000, {0x55, 0xAA, 0x10}});
  config.option_roms.push_back({0xC800, {0x55, 0xAA, 0x04}});
  Rig rig(std::move(config));
  EXPECT_EQ(rig.pc.peekw(0xE000, 0), 0xAA55);
  EXPECT_EQ(rig.pc.peekb(0xE000, 2), 0x10);
  EXPECT_EQ(rig.pc.peekb(0xE000, 3), 0xFF);
  EXPECT_EQ(rig.pc.peekb(0xC800, 2), 0x04);
  // Adapter ROM ignores writes just as the system ROM does.
  rig.pc.pokeb(0xC800, 2, 0x00);
  EXPECT_EQ(rig.pc.peekb(0xC800, 2), 0x04);
}

// A view of ROM holds exactly what peekb reads there; ranges a view cannot give (RAM, past the
// end of a segment, the empty ROM below every image) come back empty, and peekb still reads
// FFh in that empty ROM.
TEST(RomView, GivesWhatPeekReadsOrNothing) {
  PcConfig config;
  config.system_rom = pattern(64 * 1024, 5);
  config.option_roms.push_back({0xD000, pattern(0x800, 9)});
  Rig rig(std::move(config));
  // The lengths test the segment's end: FFF0h + 16 is exactly 10000h and gives a view, while FFF1h
  // + 16 is one byte too far and gives none.
  struct Case {
    uint16_t seg, off;
    std::size_t len;
    bool view;
  } cases[] = {
      {0xF000, 0x0000, 0x10000, true}, {0xE000, 0x0000, 0x10000, true},  // E000 empty: FFh
      {0xF000, 0xE401, 16, true},      {0xF000, 0xFFF0, 16, true},
      {0xD000, 0x0000, 0x800, true},   {0xD000, 0x0800, 0x100, true},  // after the adapter ROM
      {0xF000, 0xFFF1, 16, false},     {0xB800, 0x0000, 4000, false},
      {0xC000, 0x0000, 16, false},     {0xFFFF, 0x0010, 1, false},  // wraps to RAM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.seg << ":" << c.off << " +" << c.len);
    const std::span<const uint8_t> v = rig.pc.rom_view(c.seg, c.off, c.len);
    // An exact size is required first; otherwise a view that came back empty by mistake would pass
    // the byte loop without a single comparison.
    ASSERT_EQ(v.size(), c.view ? c.len : 0u);
    for (std::size_t i = 0; i < v.size(); ++i)
      ASSERT_EQ(v[i], rig.pc.peekb(c.seg, static_cast<uint16_t>(c.off + i))) << i;
  }
  EXPECT_EQ(rig.pc.peekb(0xC000, 0x0000), 0xFF);
  // CFFF:000E is physical CFFFEh, so this word is the last two bytes below the lowest image, at
  // D0000h.
  EXPECT_EQ(rig.pc.peekw(0xCFFF, 0x000E), 0xFFFF);
}

class RomFiles : public testing::Test {
 protected:
  TempDir dir;
  // Returns the path, so that a file can be made inside the call that loads it.
  std::string make(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = dir.file(name);
    write_bytes(p, bytes);
    return p;
  }
};

TEST_F(RomFiles, PairInterleavesEvenAndOddBytes) {
  std::string even = make("even.bin", {0x10, 0x12, 0x14});
  std::string odd = make("odd.bin", {0x11, 0x13, 0x15});
  machine::RomLoad r = machine::load_rom_pair(even, odd);
  ASSERT_TRUE(r) << r.error().message();
  // The even file supplies offsets 0, 2 and 4 and the odd file 1, 3 and 5, so the argument order
  // matters.
  EXPECT_EQ(*r, (std::vector<uint8_t>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
}

TEST_F(RomFiles, LargerImageKeepsItsLast128KiB) {
  std::vector<uint8_t> big = pattern(192 * 1024, 9);
  machine::RomLoad r = machine::load_rom(make("big.bin", big));
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->size(), 128u * 1024);
  // The first 64 KiB of the 192 are dropped, because an image is mapped so that it ends at the top
  // of memory.
  EXPECT_TRUE(std::equal(r->begin(), r->end(), big.end() - 128 * 1024));

  // A pair of 96 KiB halves makes 192 KiB; the machine sees its top 128 KiB too.
  machine::RomLoad p = machine::load_rom_pair(make("e.bin", pattern(96 * 1024, 1)),
                                              make("o.bin", pattern(96 * 1024, 2)));
  ASSERT_TRUE(p) << p.error().message();
  EXPECT_EQ(p->size(), 128u * 1024);
  // The last byte of an interleaved image has an odd address, so it must be the odd half's last
  // byte.
  EXPECT_EQ(p->back(), pattern(96 * 1024, 2).back());
}

TEST_F(RomFiles, RefusalsNameTheFileAndTheReason) {
  std::string ok = make("ok.bin", pattern(4096, 0));
  std::string empty = make("empty.bin", {});
  std::string huge = make("huge.bin", std::vector<uint8_t>(1024 * 1024 + 1, 0));
  std::string half = make("half.bin", pattern(2048, 0));
  std::string missing = dir.file("missing.bin");
  std::filesystem::create_directory(dir.file("folder"));
  std::string folder = dir.file("folder");
  std::string fifo = dir.file("fifo");
  // Opening a pipe for reading normally waits for a writer, so a loader that did not turn it away
  // would hang the test here instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The loads run while this table is being built, so the files above must exist by now. For the
  // case past 1 MiB, EFFF0h + 10011h is 100001h, one byte over.
  struct Case {
    const char* what;
    machine::RomLoad result;
    std::string names;
    std::string reason;
  } cases[] = {
      {"missing", machine::load_rom(missing), missing, "No such file"},
      {"empty", machine::load_rom(empty), empty, "empty"},
      {"oversized", machine::load_rom(huge), huge, "too large"},
      {"a folder", machine::load_rom(folder), folder, "not a regular file"},
      {"a named pipe (not waited on)", machine::load_rom(fifo), fifo, "not a regular file"},
      {"pair, odd missing", machine::load_rom_pair(ok, missing), missing, "No such file"},
      {"pair of different sizes", machine::load_rom_pair(ok, half), half, "differ in size"},
      {"option ROM below C000", machine::load_option_rom(ok, 0xB800), ok, "outside C000-EFFF"},
      {"option ROM above EFFF", machine::load_option_rom(ok, 0xF000), ok, "outside C000-EFFF"},
      {"option ROM past 1 MiB",
       machine::load_option_rom(make("opt.bin", pattern(0x10011, 0)), 0xEFFF), "opt.bin",
       "do not fit below 1 MiB"},
      {"option ROM empty", machine::load_option_rom(empty, 0xC800), empty, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.result);
    const std::string why = c.result.error().message();
    EXPECT_NE(why.find(c.names), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // The reason must stay on one line.
    EXPECT_EQ(why.find('\n'), std::string::npos);
  }
  // An image that ends exactly at FFFFFh fits.
  EXPECT_TRUE(machine::load_option_rom(make("fits.bin", pattern(0x20000, 0)), 0xE000));
}

}  // namespace
}  // namespace gm::test
