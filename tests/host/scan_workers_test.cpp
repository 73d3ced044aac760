// The scan's images worked on by threads: taken in order, every one once, what the work threw
// thrown where its result is taken, and a scan left early stops its work.
#include "host/scan_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gm::host {
namespace {

std::string numbered(std::size_t i) {
  // Work of uneven length, so that later results are often ready before earlier ones.
  if (i % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return std::to_string(i);
}

TEST(ScanWorkers, GiveEveryResultOnceAndInOrder) {
  for (const bool many : {true, false})
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{300}}) {
      SCOPED_TRACE(testing::Message() << (many ? "threads, " : "no threads, ") << count);
      std::vector<std::atomic<int>> calls(count);
      ScanWorkers<std::string> workers(many);
      workers.start(count, [&](std::size_t i) {
        ++calls[i];
        return numbered(i);
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(workers.next(), std::to_string(i));
      for (std::size_t i = 0; i < count; ++i) EXPECT_GE(calls[i].load(), 1) << i;
    }
}

// Each worker thread prepares before it works on any result; the caller does not.
TEST(ScanWorkers, EachWorkerPreparesBeforeItWorks) {
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::map<std::thread::id, int> prepared;
  std::atomic<int> unprepared{0};
  {
    ScanWorkers<std::string> workers(true, [&] {
      const std::lock_guard lock(mutex);
      ++prepared[std::this_thread::get_id()];
    });
    workers.start(300, [&](std::size_t i) {
      if (std::this_thread::get_id() != caller) {
        const std::lock_guard lock(mutex);
        if (prepared.count(std::this_thread::get_id()) == 0) ++unprepared;
      }
      return numbered(i);
    });
    for (std::size_t i = 0; i < 300; ++i) EXPECT_EQ(workers.next(), std::to_string(i));
  }
  EXPECT_EQ(unprepared.load(), 0);
  EXPECT_EQ(prepared.count(caller), 0u);
  int times = 0;  // once for each worker's part, all of which have ended with the workers
  for (const auto& [id, n] : prepared) times += n;
  EXPECT_EQ(times, static_cast<int>(WorkerThreads::count()));
}

// A worker held up on one result (its processor stopped, say) does not hold up the results:
// the caller works that one out itself. The caller's own calls are slow here, so that the
// workers take most results, the one held up among them.
TEST(ScanWorkers, AResultHeldUpIsWorkedOutByTheCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> calls_of_5{0};
  std::atomic<bool> held{false}, let_go{false};
  {
    ScanWorkers<std::string> workers(true);
    workers.start(10, [&](std::size_t i) {
      if (std::this_thread::get_id() == caller) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      } else if (i == 5 && !held.exchange(true)) {
        while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (i == 5) ++calls_of_5;
      return numbered(i);
    });
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(workers.next(), std::to_string(i));
    if (held) {
      EXPECT_EQ(calls_of_5.load(), 1) << "the held-up call has not ended yet";
    }
    let_go = true;  // the held-up call ends now; its result is left
  }
  if (!held) GTEST_SKIP() << "the caller took result 5 itself this time";
  EXPECT_EQ(calls_of_5.load(), 2);
}

TEST(ScanWorkers, WhatTheWorkThrewIsThrownForItsResultOnly) {
  ScanWorkers<std::string> workers(true);
  workers.start(3, [](std::size_t i) {
    if (i == 1) throw std::runtime_error("out of memory");
    return numbered(i);
  });
  EXPECT_EQ(workers.next(), "0");
  EXPECT_THROW(
      {
        try {
          workers.next();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "out of memory");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(workers.next(), "2");
}

TEST(ScanWorkers, WorkOnlySoFarAheadAndStopWhenLeftEarly) {
  std::atomic<std::size_t> done{0};
  {
    ScanWorkers<std::string> workers(true);
    workers.start(1000, [&](std::size_t i) {
      ++done;
      return numbered(i);
    });
    EXPECT_EQ(workers.next(), "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(done.load(), 1 + 256u);  // the one taken and a window of results ahead
  }                                    // the workers stop, the rest undone
  EXPECT_LT(done.load(), 1000u);
}

TEST(ScanWorkers, LeftBeforeTheyStartTheyStop) {
  ScanWorkers<std::string> workers(true);  // a scan whose files could not be found
}

}  // namespace
}  // namespace gm::host
