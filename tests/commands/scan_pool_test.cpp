// The scan's pool: every result taken once and in order, however long each takes; what the
// work throws thrown at its result's turn; and no more than a window of results held.
#include "commands/scan_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gm::commands {
namespace {

std::string numbered(std::size_t i) {
  // Work of uneven length, so that later results are often ready before earlier ones.
  if (i % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(300));
  return std::to_string(i);
}

TEST(ScanPool, TakesEveryResultOnceAndInOrder) {
  for (const std::size_t count : {0, 1, 2, 300}) {
    SCOPED_TRACE(count);
    std::vector<std::atomic<int>> calls(count);
    std::vector<std::string> taken;
    const std::thread::id caller = std::this_thread::get_id();
    bool taken_elsewhere = false;
    in_order<std::string>(
        count,
        [&](std::size_t i) {
          ++calls[i];
          return numbered(i);
        },
        [&](std::size_t i, std::string s) {
          taken_elsewhere |= std::this_thread::get_id() != caller;
          EXPECT_EQ(s, std::to_string(i));
          taken.push_back(std::move(s));
        });
    ASSERT_EQ(taken.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(calls[i].load(), 1) << i;
    EXPECT_FALSE(taken_elsewhere);
  }
}

// Early, the threads start before the count is known: each warms up while prepare runs on the
// calling thread, whose count is then worked through; what prepare throws comes out once the
// threads have ended.
TEST(ScanPool, EarlyThreadsWarmUpWhilePrepareFindsTheCount) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<std::size_t> warmed{0};
  std::vector<std::size_t> taken;
  in_order<std::size_t>(
      true,
      [&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        for (int i = 0; i < 10000 && warmed < scan_threads() - 1; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(warmed.load(), scan_threads() - 1) << "the threads warm up before the count";
        return std::size_t{50};
      },
      [&] { ++warmed; }, [](std::size_t i) { return i * 2; },
      [&](std::size_t i, std::size_t v) {
        EXPECT_EQ(v, i * 2);
        taken.push_back(i);
      });
  EXPECT_EQ(taken.size(), 50u);
  EXPECT_EQ(warmed.load(), scan_threads() - 1);

  EXPECT_THROW(in_order<std::size_t>(
                   true, []() -> std::size_t { throw std::runtime_error("no such folder"); }, [] {},
                   [](std::size_t i) { return i; }, [](std::size_t, std::size_t) {}),
               std::runtime_error);
}

// The work's failure comes at its turn, after the results before it; the threads stop then,
// long before the rest is done.
TEST(ScanPool, WhatTheWorkThrowsIsThrownAtItsTurnAndTheRestIsLeft) {
  std::atomic<std::size_t> worked{0};
  std::vector<std::size_t> taken;
  try {
    in_order<std::size_t>(
        100000,
        [&](std::size_t i) {
          ++worked;
          if (i == 5) throw std::runtime_error("out of memory");
          return i;
        },
        [&](std::size_t i, std::size_t) { taken.push_back(i); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "out of memory");
  }
  EXPECT_EQ(taken, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  EXPECT_LT(worked.load(), 100000u);
}

// While the first result is being taken (slowly: a full disk, a paused terminal), the threads
// go on only as far as the window.
TEST(ScanPool, HoldsNoMoreThanAWindowOfResults) {
  std::atomic<std::size_t> worked{0};
  std::size_t worked_while_first_taken = 0;
  in_order<std::size_t>(
      2000,
      [&](std::size_t i) {
        ++worked;
        return i;
      },
      [&](std::size_t i, std::size_t) {
        if (i != 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        worked_while_first_taken = worked.load();
      });
  EXPECT_EQ(worked.load(), 2000u);
  // The window, and the one each thread had begun before it saw that the window was full.
  EXPECT_LE(worked_while_first_taken, 256 + scan_threads());
  EXPECT_GE(worked_while_first_taken, 2u);
}

}  // namespace
}  // namespace gm::commands
