// The built program stopped at random moments during installations into CMOS images: every
// image afterwards holds its old contents or the complete new installation, with a checksum
// that agrees, and nothing of the stopped run is left beside it after the next start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "machine/cmos_image.h"
#include "support/files.h"
#include "support/harness.h"

extern char** environ;

namespace gm::test {
namespace {

using Clock = std::chrono::steady_clock;

// From the title to the browser, its first type installed for drive 0, then out: the restart.
const std::vector<std::string> kInstall = {"--delay-ms", "0", "--keys", "ccc10yyc<Esc><Esc>"};

pid_t start(const std::string& image) {
  std::vector<std::string> args = {GM_BINARY, "--cmos", image};
  args.insert(args.end(), kInstall.begin(), kInstall.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, GM_BINARY, &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

struct Size {
  std::vector<uint8_t> before, after;  // the image, and the image after a whole installation
};

TEST(CmosKill, StoppedInstallationsLeaveOldOrNewImagesAndNoTemporaryFiles) {
  constexpr int kTrials = 1002;
  constexpr int kWorkers = 6;
  TempDir dir;

  // The whole installation once per size, timed: the first window for the stops.
  std::vector<Size> sizes;
  std::vector<Clock::duration> runs;
  for (const std::size_t n : {64u, 128u, 256u}) {
    const std::string image = dir.file("reference.nvr");
    Size s{emulator_cmos(n), {}};
    for (int i = 0; i < 3; ++i) {
      write_bytes(image, s.before);
      const auto t0 = Clock::now();
      const int status = finish(start(image));
      runs.push_back(Clock::now() - t0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    s.after = read_bytes(image);
    ASSERT_EQ(s.after.size(), n);
    ASSERT_NE(s.after, s.before) << "nothing installed";
    ASSERT_TRUE(machine::cmos_checksum_ok(s.after));
    sizes.push_back(std::move(s));
  }
  std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
  const double first_window_us = static_cast<double>(
      std::chrono::duration_cast<std::chrono::microseconds>(runs[runs.size() / 2]).count());

  // Each worker stops its runs at a uniformly random moment of its window, and moves the
  // window after every stop (wider after an old image, narrower after a new one) so that
  // about half the stops fall before the save and half after it, however much the load of
  // the machine slows the runs down or speeds them up while the trials go on.
  struct Tally {
    int old_image = 0, new_image = 0;
    double window_us = 0;
    std::vector<std::string> faults;
  };
  std::vector<Tally> tallies(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      Tally& t = tallies[w];
      t.window_us = first_window_us;
      std::mt19937 rng(static_cast<unsigned>(20261220 + w));
      const int signals[] = {SIGKILL, SIGTERM, SIGINT};
      const std::string folder = dir.file(std::string("w").append(std::to_string(w)));
      std::filesystem::create_directory(folder);
      const std::string image = folder + "/machine.nvr";
      for (int trial = w; trial < kTrials; trial += kWorkers) {
        const Size& s = sizes[static_cast<std::size_t>(trial) % sizes.size()];
        const int sig = signals[(trial / 3) % 3];
        write_bytes(image, s.before);
        const pid_t pid = start(image);
        if (pid < 0) {
          t.faults.push_back("could not start the program");
          return;
        }
        const auto window = static_cast<unsigned>(t.window_us);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (window + 1)));
        ::kill(pid, sig);
        finish(pid);
        const std::vector<uint8_t> now = read_bytes(image);
        const std::string what = "trial " + std::to_string(trial) + ", " +
                                 std::to_string(s.before.size()) + " bytes, signal " +
                                 std::to_string(sig) + ": ";
        if (now == s.before) {
          ++t.old_image;
          t.window_us *= 1.05;
        } else if (now == s.after) {
          ++t.new_image;
          t.window_us = std::max(t.window_us / 1.05, 100.0);
        } else {
          t.faults.push_back(what + "neither the old nor the new image");
        }
        if (!machine::cmos_checksum_ok(now)) t.faults.push_back(what + "wrong checksum");
        // The next start tidies up after the stopped run. (A program another worker is
        // starting holds copies of this process's descriptors for a moment, the lock among
        // them until it has started: a refusal is tried again, for a few seconds, since a
        // start under the sanitizers on a loaded machine can take that long.)
        machine::Result<machine::CmosImage::Opened> next = machine::CmosImage::open(image);
        for (int again = 0; !next && again < 5000; ++again) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          next = machine::CmosImage::open(image);
        }
        if (!next) t.faults.push_back(what + "next start refused: " + next.error().message());
        if (next) next->image.reset();
        for (const auto& e : std::filesystem::directory_iterator(folder))
          if (e.path().filename() != "machine.nvr")
            t.faults.push_back(what + "left " + e.path().filename().string());
      }
    });
  }
  for (auto& w : workers) w.join();

  int old_images = 0, new_images = 0;
  double window_us = 0;
  for (const Tally& t : tallies) {
    old_images += t.old_image;
    new_images += t.new_image;
    window_us = std::max(window_us, t.window_us);
    for (const auto& f : t.faults) ADD_FAILURE() << f;
  }
  EXPECT_EQ(old_images + new_images, kTrials);
  // Stops fell before and after the save, so some fell near it too.
  EXPECT_GT(old_images, kTrials / 5) << "widest window " << window_us << " us";
  EXPECT_GT(new_images, kTrials / 5) << "widest window " << window_us << " us";
  std::printf("%d stops: %d images old, %d new; widest window %.0f us from the start\n", kTrials,
              old_images, new_images, window_us);
}

}  // namespace
}  // namespace gm::test
