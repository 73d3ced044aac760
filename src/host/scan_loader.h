// The images of a scan, read ahead of their analysis on a few threads of their own: reading
// the files is much of a scan's time, and while one thread waits for a file the others go on.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "machine/rom_area.h"

namespace gm::host {

struct LoadedImage {
  std::shared_ptr<const machine::RomArea> rom;  // the machine's ROM, built from the image
  std::string reason;                           // why it is no BIOS image to analyse, or empty
};

class ScanLoader {
 public:
  using Load = std::function<LoadedImage(std::size_t)>;
  // Loads the images 0 to count - 1 with load, which must be safe to call from several threads
  // at once; at most kAhead images wait to be taken at any time.
  ScanLoader(std::size_t count, Load load);
  ~ScanLoader();
  ScanLoader(const ScanLoader&) = delete;
  ScanLoader& operator=(const ScanLoader&) = delete;

  // The next image in order, once it is loaded.
  LoadedImage next();

 private:
  static constexpr std::size_t kAhead = 32;
  static constexpr int kSpins = 4096;
  void work();

  const std::size_t count_;
  const Load load_;
  std::mutex mutex_;
  std::condition_variable loaded_, taken_;
  std::vector<std::optional<LoadedImage>> slots_;
  std::unique_ptr<std::atomic<bool>[]> ready_;  // slots_[i] is filled
  std::size_t claimed_ = 0, next_ = 0;          // the next image to load, and to take
  std::size_t sleeping_ = 0;                    // loader threads waiting for room
  bool waiting_ = false;                        // next() waiting for its image
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace gm::host
