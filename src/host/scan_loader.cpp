#include "host/scan_loader.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace gm::host {

namespace {

LoadedImage load_safely(const ScanLoader::Load& load, std::size_t i) {
  try {
    return load(i);
  } catch (const std::exception& e) {
    LoadedImage failed;
    failed.reason = std::string("could not be read: ") + e.what();
    return failed;
  }
}

// A pause of the processor while it waits awake.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

ScanLoader::ScanLoader(std::size_t count, Load load)
    : count_(count),
      load_(std::move(load)),
      slots_(count),
      ready_(std::make_unique<std::atomic<bool>[]>(count)) {
  // A single image is read when it is asked for; there is nothing to read ahead of.
  if (count_ < 2) return;
  const std::size_t threads =
      std::min<std::size_t>({4, count_, std::max(1u, std::thread::hardware_concurrency())});
  for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
}

ScanLoader::~ScanLoader() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  taken_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void ScanLoader::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A full window is waited out until half of it has been taken, so that threads are woken
    // once for many images rather than once for each.
    if (!stopping_ && claimed_ < count_ && claimed_ >= next_ + kAhead) {
      ++sleeping_;
      taken_.wait(lock, [&] { return stopping_ || claimed_ + kAhead / 2 <= next_ + kAhead; });
      --sleeping_;
    }
    if (stopping_ || claimed_ >= count_) return;
    const std::size_t i = claimed_++;
    lock.unlock();
    LoadedImage image = load_safely(load_, i);
    lock.lock();
    slots_[i] = std::move(image);
    ready_[i].store(true, std::memory_order_release);
    if (i == next_ && waiting_) loaded_.notify_one();
  }
}

LoadedImage ScanLoader::next() {
  const std::size_t i = next_;  // only this thread moves next_ on
  if (threads_.empty()) {
    ++next_;
    return load_safely(load_, i);
  }
  // An image is usually a few microseconds away: waiting for it awake costs less than going
  // to sleep and being woken, which on a virtual machine can take longer than the image.
  for (int spin = 0; spin < kSpins && !ready_[i].load(std::memory_order_acquire); ++spin) relax();
  std::unique_lock lock(mutex_);
  if (!slots_[i]) {
    waiting_ = true;
    loaded_.wait(lock, [&] { return slots_[i].has_value(); });
    waiting_ = false;
  }
  LoadedImage image = std::move(*slots_[i]);
  slots_[i].reset();
  ++next_;
  const bool wake = sleeping_ > 0 && claimed_ + kAhead / 2 <= next_ + kAhead;
  lock.unlock();
  if (wake) taken_.notify_all();
  return image;
}

}  // namespace gm::host
