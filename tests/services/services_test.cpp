#include "services/services.h"

#include <gtest/gtest.h>

#include <deque>

#include "catalogue/catalogue.h"
#include "screens/screens.h"
#include "shell/run_context.h"
#include "support/harness.h"
#include "system/system.h"

namespace gm::shell {
namespace {

using machine::Tone;
using test::TestPc;

TEST(Dly, PassesItsCountToTheMachineAndNothingForZeroOrLess) {
  struct Case {
    int16_t units;
    int passed;
  } cases[] = {{0, 0}, {-1, 0}, {-32768, 0}, {1, 1}, {10, 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.units);
    TestPc t;
    // The speaker records the units that pass while it sounds.
    t.run([&] {
      sound(1000);
      dly(k.units);
      nosound();
    });
    ASSERT_EQ(t.pc().tones().size(), 1u);
    EXPECT_EQ(t.pc().tones()[0].units, k.passed);
  }
}

// The tone the timer gives for the divisor 1193181 / f (the divisor is a whole number).
int through_timer(int f) {
  const int divisor = 1193181 / f;
  return (1193181 + divisor / 2) / divisor;
}

TEST(Sound, ProgramsTimerChannelTwoAndTheSpeakerGate) {
  TestPc t;
  t.run([] {
    sound(2100);
    dly(3);
    nosound();
    dly(4);  // silent: not counted to any tone
    sound(80);
    dly(40);
    nosound();
  });
  const std::vector<Tone> want = {{through_timer(2100), 3}, {through_timer(80), 40}};
  EXPECT_EQ(want[0].frequency_hz, 2101);  // divisor 568, not a rounded 2100
  EXPECT_EQ(t.pc().tones(), want);
  EXPECT_EQ(t.pc().inportb(0x61) & 3, 0);
}

TEST(DisplayChoice, FollowsTheVideoMode) {
  struct Case {
    uint8_t mode;
    uint8_t mono;
    uint16_t seg;
  } cases[] = {{3, 0, 0xB800}, {2, 1, 0xB800}, {7, 1, 0xB000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    machine::PcConfig config;
    config.video_mode = k.mode;
    TestPc t("", std::move(config));
    t.run(display_choice);
    EXPECT_EQ(state.mono, k.mono);
    EXPECT_EQ(state.screenbase, (machine::FarPtr{k.seg, 0}));
    EXPECT_EQ(t.pc().video_mode(), k.mode);  // the mode is never set
  }
}

TEST(Cursor, OffHidesAndOnRestoresTheShape) {
  TestPc t;
  t.run([] {
    machine::pc().set_cursor_shape(6, 7);
    cursor_off();
  });
  EXPECT_NE(t.pc().screen().cursor_start & 0x20, 0);
  t.run(cursor_on);
  EXPECT_EQ(t.pc().screen().cursor_start, 6);
  EXPECT_EQ(t.pc().screen().cursor_stop, 7);
}

TEST(ClearVars, ResetsThePerModelFlagsTheFileFlagAndTheOverride) {
  TestPc t;
  catalogue::State& d = catalogue::state;
  int16_t* flags[] = {
      &d.ide,         &d.embxt,           &d.scsi,        &d.esdi,  &d.mfm,       &d.rll,
      &d.wpcreq,      &d.novell_cert,     &d.netware_rdy, &d.mac,   &d.sync,      &d.zbr,
      &d.quorvex2,    &d.s2_12,           &d.s3_12,       &d.s5_14, &d.s1_height, &d.half_height,
      &d.full_height, &shell::state.file, &state.overide};
  for (int16_t* f : flags) *f = 1;
  d.scsi_2 = 1;
  screens::state.printer = 1;
  system::state.must_boot = 1;
  clear_vars();
  for (int16_t* f : flags) EXPECT_EQ(*f, 0);
  EXPECT_EQ(d.scsi_2, 0);
  // Not per-model state: the printer flag and the restart flag survive.
  EXPECT_EQ(screens::state.printer, 1);
  EXPECT_EQ(system::state.must_boot, 1);
}

// Key waits on a headless script (never typed ahead).
TEST(Waits, EndOnlyOnCOrEscAndIgnoreExtendedKeys) {
  struct Case {
    const char* keys;
    char c;
    int16_t quit;
    std::size_t left;  // keys not read
  } cases[] = {
      {"c", 'c', 0, 0},
      {"Cc", 'C', 0, 1},
      {"<Esc>c", 27, 1, 1},
      {"xq<Enter>c", 'c', 0, 0},
      // F9 and Ctrl-F6 send scan codes 43h ('C') and 63h ('c'): still not an answer.
      {"<F9>c", 'c', 0, 0},
  };
  for (const Case& k : cases) {
    for (bool prompt : {true, false}) {
      SCOPED_TRACE(std::string(k.keys) + (prompt ? " get_c" : " waitc"));
      TestPc t(k.keys);
      state.quit = 1;
      EXPECT_FALSE(t.run(prompt ? get_c : waitc).has_value());
      EXPECT_EQ(state.c, k.c);
      EXPECT_EQ(state.quit, k.quit);
      EXPECT_EQ(t.keys_left(), k.left);
    }
  }
}

TEST(GetC, WritesThePromptAndStepsTwentyColumnsBack) {
  TestPc t("c");
  t.run([] {
    machine::pc().con_gotoxy(3, 24);
    get_c();
  });
  EXPECT_EQ(t.text(2, 23, 37), " press c to continue...              ");
  EXPECT_EQ(t.pc().con_wherex(), 3 + 37 - 20);
  EXPECT_EQ(t.pc().con_wherey(), 24);
}

TEST(Waitc, WritesNothing) {
  TestPc t("c");
  t.run(waitc);
  EXPECT_EQ(t.row(0), std::string(80, ' '));
}

// A front end whose queued keys count as typed ahead, like a real keyboard buffer.
class TypedAheadFrontEnd final : public machine::FrontEnd {
 public:
  explicit TypedAheadFrontEnd(std::string keys) : keys_(keys.begin(), keys.end()) {}
  std::optional<uint8_t> read_key(const machine::ScreenView&) override {
    if (keys_.empty()) return std::nullopt;
    uint8_t k = static_cast<uint8_t>(keys_.front());
    keys_.pop_front();
    return k;
  }
  bool key_waiting() override { return !keys_.empty(); }
  void pause(const machine::ScreenView&, int) override {}
  std::size_t left() const { return keys_.size(); }

 private:
  std::deque<char> keys_;
};

TEST(Waits, DropOneKeyTypedAheadAndTakeTheNext) {
  struct Case {
    std::string keys;
    char c;
    std::size_t left;
  } cases[] = {
      {"cC", 'C', 0},   // the first c was typed before the wait
      {"ccx", 'c', 1},  // only one key is dropped
      {std::string("\0\x2E"
                   "c",
                   3),
       'c', 0},  // an extended key typed ahead is one key
  };
  for (const Case& k : cases) {
    for (auto wait : {get_c, waitc}) {
      SCOPED_TRACE(k.keys);
      TypedAheadFrontEnd front(k.keys);
      const RunContext run({}, front);
      try {
        wait();
      } catch (const machine::RunEnd&) {
        ADD_FAILURE() << "the wait read past its keys";
      }
      EXPECT_EQ(state.c, k.c);
      EXPECT_EQ(front.left(), k.left);
    }
  }
}

}  // namespace
}  // namespace gm::shell
