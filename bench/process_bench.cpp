// Whole runs of the program, beside the cost of starting /bin/true; and the terminal's bytes
// for one browser step, beside the cells that step changes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "commands/scan_pool.h"
#include "machine/rom.h"

namespace gm::bench {
namespace {

void headless_run(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(run_process({GM_BINARY, "--keys", "cc"}));
}
BENCHMARK(headless_run)->Name("headless-system-check-run")->UseRealTime();

void bin_true(benchmark::State& s) {
  for (auto _ : s) benchmark::DoNotOptimize(run_process({"/bin/true"}));
}
BENCHMARK(bin_true)->Name("headless-system-check-run/floor(/bin/true)")->UseRealTime();

// Reads what the terminal side gets until it is quiet for quiet_ms; the byte count.
std::size_t drain(int fd, int quiet_ms) {
  std::size_t total = 0;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0) return total;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return total;
    total += static_cast<std::size_t>(n);
  }
}

// The program in an 80x25 pseudo-terminal: to the browser, then Down presses; the counters
// give the bytes the terminal received per press and, as the floor, the cells that changed
// (42 or 85 on the built-in machine's first steps, from the headless screen dumps).
void terminal_step(benchmark::State& s) {
  winsize ws{25, 80, 0, 0};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(GM_BINARY, GM_BINARY, "--delay-ms", "0", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  drain(master, 500);
  for (const char* k : {"c", "c", "c", "1"}) {
    (void)!::write(master, k, 1);
    drain(master, 200);
  }
  std::size_t bytes = 0, steps = 0;
  for (auto _ : s) {
    (void)!::write(master, "\x1bOB", 3);  // Down, as the terminal sends it in keypad mode
    bytes += drain(master, 100);
    ++steps;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  s.counters["terminal_bytes_per_down"] = static_cast<double>(bytes) / static_cast<double>(steps);
}
BENCHMARK(terminal_step)->Name("browser-down-in-a-terminal")->Iterations(8)->UseRealTime();

// One scan of the folder; and its floor, the program started once per image, each run
// reporting on one image.
void scan_folder_once() {
  benchmark::DoNotOptimize(run_process({GM_BINARY, "scan", scan_folder()}));
}
void scan_folder_with(const char* program, const std::string& folder, bool json) {
  std::vector<std::string> argv{program, "scan", folder};
  if (json) argv.push_back("--json");
  benchmark::DoNotOptimize(run_process(argv));
}
void scan_each_image() {
  for (const auto& e : std::filesystem::directory_iterator(scan_folder()))
    benchmark::DoNotOptimize(run_process({GM_BINARY, "scan", e.path().string()}));
}

// The bytes' floor of the scan: the files read whole (opened, read, closed) by as many threads
// as a scan uses, timed from when they all are ready.
double read_files_ms() {
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::directory_iterator(scan_folder()))
    paths.push_back(e.path().string());
  const std::size_t threads = commands::scan_threads();
  std::atomic<std::size_t> next{0}, ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // On a cache line's start: the system's copy into a buffer off one can take up to three
      // times as long.
      constexpr std::size_t kLine = 64, kMost = 128 * 1024;
      std::vector<uint8_t> space(kMost + kLine);
      void* at = space.data();
      std::size_t room = space.size();
      auto* const buffer = static_cast<uint8_t*>(std::align(kLine, kMost, at, room));
      ++ready;
      while (!go.load()) {
      }
      for (std::size_t i = next++; i < paths.size(); i = next++) {
        const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0)
          benchmark::DoNotOptimize(
              ::read(fd, buffer, std::min(static_cast<std::size_t>(st.st_size), kMost)));
        if (fd >= 0) ::close(fd);
      }
    });
  while (ready.load() < threads) {
  }
  const auto from = std::chrono::steady_clock::now();
  go = true;
  for (std::thread& t : pool) t.join();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void scan_once(benchmark::State& s) {
  for (auto _ : s) scan_folder_once();
}
BENCHMARK(scan_once)
    ->Name("scan-500-images-one-process")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void scan_per_image(benchmark::State& s) {
  for (auto _ : s) scan_each_image();
}
BENCHMARK(scan_per_image)
    ->Name("scan-500-images-one-process/floor(one process per image)")
    ->UseRealTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms_of(const std::function<void()>& run) {
  const auto from = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The two above side by side: on a shared machine the load changes from one second to the
// next, so each round measures the floor once between ten scans before and ten after, and its
// ratio is that floor over the median of those scans; the counters give the rounds' medians.
// Beside them, read_ms: what only reading the files takes in the same round (the median of ten
// times), the part of a scan that no program can do without.
void scan_ratio(benchmark::State& s) {
  std::vector<double> ratios, scans, floors, reads;
  for (auto _ : s) {
    std::vector<double> round, read;
    for (int i = 0; i < 10; ++i) {
      round.push_back(ms_of(scan_folder_once));
      if (i % 2 == 0) read.push_back(read_files_ms());
    }
    const double floor = ms_of(scan_each_image);
    for (int i = 0; i < 10; ++i) {
      round.push_back(ms_of(scan_folder_once));
      if (i % 2 == 0) read.push_back(read_files_ms());
    }
    scans.push_back(median(round));
    floors.push_back(floor);
    reads.push_back(median(read));
    ratios.push_back(floor / scans.back());
  }
  s.counters["scan_ms"] = median(scans);
  s.counters["floor_ms"] = median(floors);
  s.counters["floor_per_scan"] = median(ratios);
  s.counters["read_ms"] = median(reads);
}
BENCHMARK(scan_ratio)
    ->Name("scan-500-images-one-process/side-by-side-with-floor")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The scan beside the same scan by an earlier build (GM_BENCH_BEFORE names its executable;
// scripts/bench --before REV builds one): each round runs both, text and JSON, one after the
// other and in turn first, so that both meet the same load. The counters give the medians of
// all runs, each build's JSON scan over its text scan, and this build's text scan over the
// earlier one's (after_per_before). On the 500 copies of the built-in ROM, and on 50 copies of
// the real images (as a collection holds them: many tables, pairs, files that are no image).
void scan_before_after(benchmark::State& s, const std::string& (*folder)()) {
  const char* before = std::getenv("GM_BENCH_BEFORE");
  if (before == nullptr) {
    s.SkipWithError("no earlier build to compare with (scripts/bench --before REV)");
    return;
  }
  if (folder().empty()) {
    s.SkipWithError("the real images are not there (GEOMATCH_TEST_ROMS)");
    return;
  }
  std::vector<double> text[2], json[2];  // [0] the earlier build, [1] this one
  for (auto _ : s) {
    for (int i = 0; i < 10; ++i) {
      for (int k = 0; k < 2; ++k) {
        const int which = (i + k) % 2;
        const char* program = which == 0 ? before : GM_BINARY;
        text[which].push_back(ms_of([&] { scan_folder_with(program, folder(), false); }));
        json[which].push_back(ms_of([&] { scan_folder_with(program, folder(), true); }));
      }
    }
  }
  s.counters["before_ms"] = median(text[0]);
  s.counters["after_ms"] = median(text[1]);
  s.counters["after_per_before"] = median(text[1]) / median(text[0]);
  s.counters["before_json_ms"] = median(json[0]);
  s.counters["after_json_ms"] = median(json[1]);
  s.counters["after_json_per_text"] = median(json[1]) / median(text[1]);
  s.counters["before_json_per_text"] = median(json[0]) / median(text[0]);
}
BENCHMARK_CAPTURE(scan_before_after, built_in, scan_folder)
    ->Name("scan-500-images-one-process/side-by-side-with-before")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scan_before_after, real, real_scan_folder)
    ->Name("scan-50-copies-of-the-real-images/side-by-side-with-before")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gm::bench
