// The runner and the place a run is shown in: a run without a key script goes to the console,
// with the config's warnings over its first screen (or before the run, where standard error
// stays visible), the last screen left there and the closing note after it; a key script or a
// console that cannot show the program keeps the console out of the run.
#include "frontends/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/options.h"
#include "runner/runner.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::runner {
namespace {

using test::contents;

// What the runner asked of the console, in order; with how much standard error held then.
class RecordingConsole final : public frontends::Console, public machine::FrontEnd {
 public:
  RecordingConsole(std::FILE* err, bool covers, std::string problem = {})
      : err_(err), covers_(covers), problem_(std::move(problem)) {}

  std::string problem() override { return problem_; }
  machine::FrontEnd& front_end() override {
    record("front_end");
    return *this;
  }
  [[nodiscard]] bool covers_standard_error() const override { return covers_; }
  void show_notice(const std::vector<std::string>& lines) override {
    for (const auto& line : lines) record("notice " + line);
  }
  void finish(const std::optional<machine::ScreenView>& last, bool cursor_as_dos) override {
    record(std::string("finish") + (last ? " screen" : "") + (cursor_as_dos ? " dos" : ""));
  }
  [[nodiscard]] std::string closing_note() const override { return "closing note"; }

  std::optional<uint8_t> read_key(const machine::ScreenView&) override { return std::nullopt; }
  bool key_waiting() override { return false; }
  void pause(const machine::ScreenView&, int) override {}

  std::vector<std::string> events;
  std::vector<long> err_bytes;  // how much was on standard error at each event

 private:
  void record(const std::string& event) {
    std::fflush(err_);
    events.push_back(event);
    err_bytes.push_back(std::ftell(err_));
  }
  std::FILE* err_;
  bool covers_;
  std::string problem_;
};

class ConsoleRun : public ::testing::Test {
 protected:
  ConsoleRun() : out_(std::tmpfile()), err_(std::tmpfile()) {
    std::ofstream(rom_) << "not a BIOS, only text";
  }
  ~ConsoleRun() override {
    std::fclose(out_);
    std::fclose(err_);
  }
  int run(RecordingConsole& console, std::vector<const char*> args) {
    args.insert(args.end(),
                {"--rom", rom_.c_str(), "--cmos", cmos_.c_str(), "--printer", printer_.c_str()});
    const auto parsed = cli::parse_options(args);
    EXPECT_EQ(parsed.error, "");
    HostIo io{out_, err_, true};
    io.console = &console;
    return run_host(
        parsed.options, [] {}, io);
  }
  test::TempDir dir_;
  std::string rom_ = dir_.file("notes.txt"), cmos_ = dir_.file("at.cmos"),
              printer_ = dir_.file("prn");
  std::FILE* out_;
  std::FILE* err_;
};

const std::string kRomWarning = ": does not look like a system BIOS";

// A console over standard error (a terminal) shows the warnings as its notice and has them
// written once it is given back, before its closing note.
TEST_F(ConsoleRun, ACoveringConsoleShowsTheWarningsAndGetsThemWrittenAfterIt) {
  RecordingConsole console(err_, true);
  ASSERT_EQ(run(console, {}), 0);
  ASSERT_EQ(console.events.size(), 3u);
  EXPECT_EQ(console.events[0], "front_end");
  EXPECT_EQ(console.events[1].rfind("notice geomatch: --rom " + rom_ + kRomWarning, 0), 0u)
      << console.events[1];
  EXPECT_EQ(console.events[2], "finish screen dos");
  EXPECT_EQ(console.err_bytes[2], 0) << "nothing is written while the console covers it";
  const std::string err = contents(err_);
  const auto warning = err.find(kRomWarning), created = err.find("--cmos "),
             note = err.find("geomatch: closing note\n");
  EXPECT_NE(warning, std::string::npos) << err;
  EXPECT_NE(created, std::string::npos) << err;
  EXPECT_NE(note, std::string::npos) << err;
  EXPECT_LT(warning, note);
  EXPECT_LT(created, note);
}

// A console that leaves standard error visible (the web page) gets no notice: the warnings
// are written before the run, as for a headless one.
TEST_F(ConsoleRun, AConsoleThatLeavesStandardErrorVisibleGetsTheWarningsBefore) {
  RecordingConsole console(err_, false);
  ASSERT_EQ(run(console, {}), 0);
  ASSERT_EQ(console.events, (std::vector<std::string>{"front_end", "finish screen dos"}));
  EXPECT_GT(console.err_bytes[0], 0);
  const std::string err = contents(err_);
  EXPECT_LT(err.find(kRomWarning), err.find("geomatch: closing note\n")) << err;
}

// A key script runs headless: the console is not taken over, nor asked whether it can show
// the program. A console that cannot refuses the run before any file is made.
TEST_F(ConsoleRun, AKeyScriptOrAConsoleThatCannotShowTheProgramKeepsItOut) {
  RecordingConsole busy(err_, true, "this console cannot show the program");
  EXPECT_EQ(run(busy, {"--keys", ""}), 0);
  EXPECT_TRUE(busy.events.empty());
  EXPECT_EQ(contents(err_).find("closing note"), std::string::npos);
  std::filesystem::remove(cmos_);

  EXPECT_EQ(run(busy, {}), 2);
  EXPECT_TRUE(busy.events.empty());
  EXPECT_NE(contents(err_).find("geomatch: this console cannot show the program\n"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(cmos_));
}

}  // namespace
}  // namespace gm::runner
