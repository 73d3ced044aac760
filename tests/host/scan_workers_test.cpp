// The scan's images worked on by threads: taken in order, every one once, what the work threw
// thrown where its result is taken, and a scan left early stops its work.
#include "host/scan_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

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
      std::atomic<std::size_t> done{0};
      ScanWorkers<std::string> workers(many);
      workers.start(count, [&](std::size_t i) {
        ++done;
        return numbered(i);
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(workers.next(), std::to_string(i));
      EXPECT_EQ(done.load(), count);
    }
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
