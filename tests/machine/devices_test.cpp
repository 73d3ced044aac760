/*
 * Drives the emulated PC's ports, keyboard, printer and DOS file calls as a program would, and
 * checks what comes out on the host side. The tests build a Rig, which joins a machine to its own
 * recording front end, so tones, pauses and keys are compared with plain vectors. The printer and
 * file tests share a fixture whose config points the machine at a temporary folder, and they read
 * the resulting files back byte for byte. Failures are checked twice: by the return value, and by
 * the text report_error then leaves on the emulated screen.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "machine/fake_front.h"
#include "machine/file_replace.h"
#include "machine/run_end.h"
#include "support/harness.h"

namespace gm::test {
namespace {

using machine::PcConfig;
using machine::Tone;

// Loads timer channel 2 with the divisor, then opens the speaker gate. 80 Hz gives 1193181 / 80 =
// 14914 = 3A42h, sent as 42h and then 3Ah. The divisor must fit 16 bits, so hz has to be 19 or
// more.
void speaker_on(machine::EmulatedPc& pc, int hz) {
  int divisor = 1193181 / hz;
  // B6h selects channel 2, low byte then high byte, square wave; the two writes to port 42h must
  // follow in that order.
  pc.outportb(0x43, 0xB6);
  pc.outportb(0x42, static_cast<uint8_t>(divisor & 0xFF));
  pc.outportb(0x42, static_cast<uint8_t>(divisor >> 8));
  // Port 61h is read first so that only the two speaker bits change.
  pc.outportb(0x61, static_cast<uint8_t>(pc.inportb(0x61) | 0x03));
}

void speaker_off(machine::EmulatedPc& pc) {
  pc.outportb(0x61, static_cast<uint8_t>(pc.inportb(0x61) & ~0x03));
}

TEST(Speaker, RecordsEachToneWithTheUnitsItSounded) {
  PcConfig config;
  // With 5 ms to a unit, the delays of 3, 40, 20 and 40 units below become pauses of 15, 200, 100
  // and 200 ms.
  config.delay_ms = 5;
  Rig rig(std::move(config));
  // The not-found tune: a click, then two tones.
  speaker_on(rig.pc, 80);
  speaker_off(rig.pc);
  rig.pc.delay_units(3);  // silence is not a tone
  speaker_on(rig.pc, 80);
  rig.pc.delay_units(40);
  speaker_off(rig.pc);
  speaker_on(rig.pc, 40);
  rig.pc.delay_units(20);
  rig.pc.delay_units(40);
  speaker_off(rig.pc);
  // A tone's units add up while it sounds: 20 + 40 makes 60 for the last one. The click has 0
  // because no delay falls between its on and off, and the 3 silent units are credited to no tone.
  EXPECT_EQ(rig.pc.tones(), (std::vector<Tone>{{80, 0}, {80, 40}, {40, 60}}));
  EXPECT_EQ(rig.front.speaker_hz, (std::vector<int>{80, 0, 80, 0, 40, 0}));
  EXPECT_EQ(rig.front.pauses_ms, (std::vector<int>{15, 200, 100, 200}));
}

TEST(Speaker, FrequencyIsTheTimerRateOverTheDivisorRounded) {
  Rig rig;
  speaker_on(rig.pc, 2100);     // divisor 568: 2100.67 Hz
  rig.pc.outportb(0x61, 0x01);  // one gate bit alone is silence
  speaker_on(rig.pc, 1000);     // divisor 1193: 1000.15 Hz
  rig.pc.outportb(0x61, 0x02);
  // 2100.67 rounds up to 2101, so the record holds the frequency the divisor yields, not the 2100
  // that was asked for; cutting off the fraction would fail here.
  EXPECT_EQ(rig.pc.tones(), (std::vector<Tone>{{2101, 0}, {1000, 0}}));
  EXPECT_EQ(rig.front.speaker_hz.back(), 0);
}

TEST(Timing, DelayPausesTheFrontEndForEachUnit) {
  PcConfig config;
  config.delay_ms = 7;
  Rig rig(std::move(config));
  // Zero or negative units must not reach the front end at all, not even as a pause of 0 ms.
  rig.pc.delay_units(0);
  rig.pc.delay_units(-5);
  EXPECT_TRUE(rig.front.pauses_ms.empty());
  rig.pc.delay_units(10);
  // Ten units arrive as a single pause of 10 * 7 ms, not as ten short ones.
  EXPECT_EQ(rig.front.pauses_ms, (std::vector<int>{70}));
}

TEST(Keyboard, BytesComeFromTheFrontEndAndTheRunEndsWhenTheyRunOut) {
  Rig rig;
  // The zero in the middle is a key byte like the others and must not be taken for "no key".
  rig.front.keys = {'c', 0x00, 0x48};
  EXPECT_EQ(rig.pc.read_key_byte(), 'c');
  EXPECT_EQ(rig.pc.read_key_byte(), 0x00);
  EXPECT_EQ(rig.pc.read_key_byte(), 0x48);
  EXPECT_FALSE(rig.pc.key_waiting());
  // The fake's waiting flag is independent of its queue, so key_waiting can say yes while the
  // queue is empty and the next read still ends the run.
  rig.front.waiting = true;
  EXPECT_TRUE(rig.pc.key_waiting());
  try {
    rig.pc.read_key_byte();
    FAIL() << "no key, yet read_key_byte returned";
  } catch (const machine::RunEnd& end) {
    EXPECT_EQ(end.reason, machine::EndReason::keys_ran_out);
  }
}

TEST(Interrupts, MaskedBetweenDisableAndEnable) {
  Rig rig;
  EXPECT_TRUE(rig.pc.interrupts_enabled());
  rig.pc.disable();
  EXPECT_FALSE(rig.pc.interrupts_enabled());
  rig.pc.enable();
  EXPECT_TRUE(rig.pc.interrupts_enabled());
}

class Dos : public testing::Test {
 protected:
  TempDir dir;
  // Builds a new config at each call, so a test can alter its copy or start a second machine on
  // the same folder.
  PcConfig config() {
    PcConfig c;
    c.files_dir = dir.path();
    c.printer_path = dir.file("out.prn");
    return c;
  }
};

TEST_F(Dos, PrinterAppendsWithCarriageReturnsBeforeLineFeeds) {
  write_bytes(dir.file("out.prn"), {'o', 'l', 'd', '\r', '\n'});
  Rig rig(config());
  ASSERT_TRUE(rig.pc.printer_write("Type  Cyls\n"));
  ASSERT_TRUE(rig.pc.printer_write("  1   306\n\f"));
  EXPECT_EQ(read_text(dir.file("out.prn")), "old\r\nType  Cyls\r\n  1   306\r\n\f");
}

TEST_F(Dos, PrinterThatCannotBeOpenedFailsAndIsReported) {
  PcConfig c = config();
  c.printer_path = "no/such/folder/out.prn";  // the --printer file, named in the report
  Rig rig(std::move(c));
  EXPECT_FALSE(rig.pc.printer_write("x\n"));
  rig.pc.set_cursor_pos(0, 0);
  rig.pc.report_error("PRN");
  // The message takes 55 cells; the 56th must still be blank, which shows that nothing follows it
  // on the row.
  EXPECT_EQ(rig.text(0, 0, 56), "PRN (no/such/folder/out.prn): No such file or directory ");
  EXPECT_EQ(rig.pc.read_cursor().row, 1);
}

TEST_F(Dos, TextFilesInTheFilesFolderWithTrailingBlanksDropped) {
  Rig rig(config());
  EXPECT_FALSE(rig.pc.file_exists("TYPES.TXT"));
  int h = rig.pc.file_create("TYPES.TXT   ");
  ASSERT_GE(h, 0);
  EXPECT_TRUE(rig.pc.file_write(h, "line 1\nline 2\n\f"));
  EXPECT_TRUE(rig.pc.file_close(h));
  EXPECT_EQ(read_text(dir.file("TYPES.TXT")), "line 1\r\nline 2\r\n\f");
  EXPECT_TRUE(rig.pc.file_exists("TYPES.TXT  "));

  int again = rig.pc.file_create("TYPES.TXT");  // truncates
  ASSERT_GE(again, 0);
  EXPECT_TRUE(rig.pc.file_close(again));
  EXPECT_EQ(read_text(dir.file("TYPES.TXT")), "");
  // A closed handle is dead: writing to it and closing it again both fail.
  EXPECT_FALSE(rig.pc.file_write(again, "closed\n"));
  EXPECT_FALSE(rig.pc.file_close(again));
}

TEST_F(Dos, FileNamesInCodePage437BecomeUtf8OnTheHost) {
  Rig rig(config());
  // A hex escape runs on through all following hex digits. These two end properly only because S
  // and the full stop are not hex digits.
  const std::string typed = "R\x82SUM\xAB.TXT  ";  // as typed on the PC: e-acute and one-half
  int h = rig.pc.file_create(typed);
  ASSERT_GE(h, 0);
  EXPECT_TRUE(rig.pc.file_close(h));
  EXPECT_TRUE(std::filesystem::exists(dir.file("R\u00E9SUM\u00BD.TXT")));
  EXPECT_TRUE(rig.pc.file_exists(typed));
}

TEST_F(Dos, FileFailuresReturnMinusOneOrFalseAndAreReported) {
  Rig rig(config());
  EXPECT_EQ(rig.pc.file_create("NODIR/X.TXT"), -1);
  // Once its trailing blanks are dropped this name is empty, which counts as a failure.
  EXPECT_EQ(rig.pc.file_create("   "), -1);
  rig.pc.report_error("NODIR/X.TXT");
  EXPECT_EQ(rig.text(0, 0, 38), "NODIR/X.TXT: No such file or directory");

  // A full disk: both the write and the close say so.
  std::filesystem::create_symlink("/dev/full", dir.file("FULL.TXT"));
  // Opening through the link succeeds, because /dev/full refuses writes, not opens.
  int h = rig.pc.file_create("FULL.TXT");
  ASSERT_GE(h, 0);
  EXPECT_FALSE(rig.pc.file_write(h, "data\n"));
  EXPECT_FALSE(rig.pc.file_close(h));
  // The cursor call takes row, then column, while Rig::text takes column, then row. Row 5 keeps
  // this report apart from the earlier one on row 0.
  rig.pc.set_cursor_pos(5, 0);
  rig.pc.report_error("FULL.TXT");
  EXPECT_EQ(rig.text(0, 5, 33), "FULL.TXT: No space left on device");
}

// A listing over a file that is there replaces it whole or not at all: a write or a step of
// the replacement failing leaves the old file as it was and nothing beside it. A file left
// open when the run ends is not written either. The new file keeps the old one's mode and,
// for root, its owner and group.
TEST_F(Dos, ListingOverAFileReplacesItWholeOrNotAtAll) {
  Rig rig(config());
  const std::string old_file = dir.file("TYPES.TXT");
  // Lists the whole folder, so a temporary file left behind by a failed replacement would show up
  // next to TYPES.TXT.
  auto names = [&] {
    std::string s;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      s += e.path().filename().string() + " ";
    return s;
  };
  int steps = 1;
  // Pass n makes step n of the replacement fail. The loop ends at the first n beyond the last
  // step, when nothing fails and the new listing goes in; the limit of 20 stops it if that never
  // happens.
  for (;; ++steps) {
    SCOPED_TRACE(steps);
    ASSERT_LT(steps, 20);
    { std::ofstream(old_file) << "old listing\r\n"; }
    ::chmod(old_file.c_str(), 0640);
    // Only root may give a file away, so the owner checks here and after the loop run for root
    // alone.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(old_file.c_str(), 65534, 65534), 0);
    }
    machine::inject_replace_fault(steps, ENOSPC);
    const int h = rig.pc.file_create("TYPES.TXT");
    const bool written =
        h >= 0 && rig.pc.file_write(h, "new listing\n") && rig.pc.file_write(h, "page 2\n\f");
    // The close is not tied to written: a handle whose write failed must still be closed.
    const bool closed = h >= 0 && rig.pc.file_close(h);
    // Disarms the fault, which on the last pass was never reached and would otherwise stay set for
    // later file work.
    machine::inject_replace_fault(0, 0);
    EXPECT_EQ(names(), "TYPES.TXT ");
    if (written && closed) break;
    EXPECT_EQ(read_text(old_file), "old listing\r\n");
    rig.pc.set_cursor_pos(0, 0);
    rig.pc.report_error("TYPES.TXT");
    EXPECT_EQ(rig.text(0, 0, 34), "TYPES.TXT: No space left on device");
  }
  // Reaching 6 means that faults at steps 1 to 5 each made the listing fail and left the old file
  // whole.
  EXPECT_GE(steps, 6);
  EXPECT_EQ(read_text(old_file), "new listing\r\npage 2\r\n\f");
  struct stat st {};
  ASSERT_EQ(::stat(old_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (::geteuid() == 0) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }

  {
    Rig stopped(config());
    const int h = stopped.pc.file_create("TYPES.TXT");
    ASSERT_GE(h, 0);
    EXPECT_TRUE(stopped.pc.file_write(h, "half a listing\n"));
  }  // the run ends before the close
  EXPECT_EQ(read_text(old_file), "new listing\r\npage 2\r\n\f");
  EXPECT_EQ(names(), "TYPES.TXT ");
}

TEST_F(Dos, NoCommandProcessor) {
  Rig rig(config());
  EXPECT_EQ(rig.pc.run_command("echo hi > ran.txt"), -1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ran.txt")));
}

}  // namespace
}  // namespace gm::test
