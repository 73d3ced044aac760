// Buffers kept for the next objects: a thread takes back what it gave, the buffers of a
// thread that ends stay for the others, and a full pool lets a buffer go.
#include "machine/spare_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace gm::machine {
namespace {

TEST(SparePool, AThreadTakesBackWhatItGaveAndWhatAnEndedThreadLeft) {
  using Pool = SparePool<std::unique_ptr<int>, 4>;
  EXPECT_EQ(Pool::take(), nullptr);  // none given yet
  auto mine = std::make_unique<int>(1);
  const int* const given = mine.get();
  Pool::give(std::move(mine));
  EXPECT_EQ(Pool::take().get(), given);

  const int* left = nullptr;
  std::thread([&] {
    auto b = std::make_unique<int>(2);
    left = b.get();
    Pool::give(std::move(b));
  }).join();
  EXPECT_EQ(Pool::take().get(), left);
  EXPECT_EQ(Pool::take(), nullptr);
}

TEST(SparePool, AFullPoolLetsTheBufferGo) {
  using Pool = SparePool<std::shared_ptr<int>, 2>;
  std::vector<std::weak_ptr<int>> given;
  for (int i = 0; i < 8; ++i) {
    auto b = std::make_shared<int>(i);
    given.push_back(b);
    Pool::give(std::move(b));
  }
  int kept = 0;
  for (const auto& w : given) kept += !w.expired();
  EXPECT_GE(kept, 2);
  EXPECT_LT(kept, 8);
  for (int i = 0; i < kept; ++i) EXPECT_NE(Pool::take(), nullptr);
  EXPECT_EQ(Pool::take(), nullptr);
}

}  // namespace
}  // namespace gm::machine
