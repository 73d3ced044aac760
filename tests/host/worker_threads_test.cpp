// The worker threads: every job run, on threads that end when the work is done and whose
// stacks serve the next ones, also while threads of an earlier run are still at work.
#include "host/worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace gm::host {
namespace {

using namespace std::chrono_literals;

// The program's worker threads that are there now, by their name.
std::size_t workers_now() {
  std::size_t n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    n += std::getline(comm, name) && name == "geomatch-worker";
  }
  return n;
}

// Waits up to five seconds for done(); whether it came.
template <class Done>
bool comes(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(WorkerThreads, RunEveryJobAndEndWhenTheWorkIsDone) {
  for (int round = 0; round < 20; ++round) {  // each round's threads on the stacks of the last
    SCOPED_TRACE(round);
    std::atomic<int> ran{0};
    WorkerThreads::run(2 * WorkerThreads::count(), [&] {
      char deep[1 << 20];  // a job may use as much stack as on a thread the system makes
      std::memset(deep, round, sizeof deep);
      ran += deep[round * 997] == round ? 1 : 100;
    });
    ASSERT_TRUE(comes([&] { return ran.load() >= 2 * static_cast<int>(WorkerThreads::count()); }));
    EXPECT_EQ(ran.load(), 2 * static_cast<int>(WorkerThreads::count()));
    EXPECT_TRUE(comes([&] { return workers_now() == 0; })) << workers_now() << " still there";
  }
}

// Jobs given while the threads of an earlier run are at work: those threads take them too, and
// no thread is started on a stack that is still in use.
TEST(WorkerThreads, JobsGivenWhileEarlierOnesRunAreRunToo) {
  if (WorkerThreads::count() < 2) GTEST_SKIP() << "one thread: the later jobs wait for it";
  std::atomic<bool> let_go{false};
  std::atomic<int> first{0}, second{0};
  WorkerThreads::run(1, [&] {
    while (!let_go) std::this_thread::sleep_for(1ms);
    ++first;
  });
  for (int i = 0; i < 3; ++i) {
    WorkerThreads::run(WorkerThreads::count(), [&] {
      std::this_thread::sleep_for(2ms);
      ++second;
    });
  }
  ASSERT_TRUE(comes([&] { return second.load() == 3 * static_cast<int>(WorkerThreads::count()); }))
      << "the jobs after the held-up one were not all run";
  EXPECT_EQ(first.load(), 0);
  let_go = true;
  EXPECT_TRUE(comes([&] { return first.load() == 1; }));
}

}  // namespace
}  // namespace gm::host
