// The memo of what many machines share: one value for each key, worked out the first time the
// key comes and shared from then on, by every thread; all forgotten when it is full.
#include "report/shared_memo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace gm::report {
namespace {

TEST(SharedMemo, OneValueForEachKeySharedByTheThreads) {
  SharedMemo<int, std::string, 4> memo;
  std::atomic<int> made{0};
  auto get = [&](int key) {
    return memo.get(key, [&] {
      ++made;
      return std::to_string(key);
    });
  };
  const auto first = get(1);
  EXPECT_EQ(*first, "1");
  std::vector<std::thread> threads;
  std::atomic<int> same{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] { same += get(1) == first && *get(2) == "2"; });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(same.load(), 4);
  EXPECT_LE(made.load(), 1 + 4);  // the 2 at most once a thread, when they asked at once
  EXPECT_EQ(get(1), first);

  // Full: it forgets, and works the values out again; those handed out stay as they were.
  for (int key = 3; key <= 5; ++key) get(key);
  const int before = made.load();
  EXPECT_NE(get(1), first);
  EXPECT_EQ(made.load(), before + 1);
  EXPECT_EQ(*first, "1");
}

}  // namespace
}  // namespace gm::report
