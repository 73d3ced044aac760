// The scan's images read ahead on threads: taken in order, every one once, a failed read told
// as the image's reason, and a scan left early stops its threads.
#include "host/scan_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace gm::host {
namespace {

LoadedImage numbered(std::size_t i) {
  // Loads of uneven length, so that later images are often ready before earlier ones.
  if (i % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
  LoadedImage l;
  l.reason = std::to_string(i);
  return l;
}

TEST(ScanLoader, GivesEveryImageOnceAndInOrder) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{100}}) {
    SCOPED_TRACE(count);
    std::atomic<std::size_t> loads{0};
    ScanLoader loader(count, [&](std::size_t i) {
      ++loads;
      return numbered(i);
    });
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(loader.next().reason, std::to_string(i));
    EXPECT_EQ(loads.load(), count);
  }
}

TEST(ScanLoader, AFailedLoadIsThatImagesReason) {
  ScanLoader loader(3, [](std::size_t i) {
    if (i == 1) throw std::runtime_error("out of memory");
    return numbered(i);
  });
  EXPECT_EQ(loader.next().reason, "0");
  EXPECT_EQ(loader.next().reason, "could not be read: out of memory");
  EXPECT_EQ(loader.next().reason, "2");
}

TEST(ScanLoader, ReadsAheadOnlySoFarAndStopsWhenLeftEarly) {
  std::atomic<std::size_t> loads{0};
  {
    ScanLoader loader(1000, [&](std::size_t i) {
      ++loads;
      return numbered(i);
    });
    EXPECT_EQ(loader.next().reason, "0");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(loads.load(), 1 + 32u);  // the one taken and a window of images ahead
  }                                    // the loader goes with its threads, the rest unread
  EXPECT_LT(loads.load(), 1000u);
}

}  // namespace
}  // namespace gm::host
