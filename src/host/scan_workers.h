// The images of a scan, each read and analysed on one of a few worker threads, and taken in
// order: reading a file and analysing it take about as long as each other, and the workers go
// on with later images while the caller prints the earlier ones. Each thread runs the program
// on a machine of its own, with program state of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace gm::host {

template <class Result>
class ScanWorkers {
 public:
  using Work = std::function<Result(std::size_t)>;

  // Works out the results 0 to count - 1 with work, which must be safe to call from several
  // threads at once; at most kAhead results wait to be taken at any time. A single image is
  // worked on when it is asked for: there is nothing to go on with meanwhile.
  ScanWorkers(std::size_t count, Work work)
      : count_(count),
        work_(std::move(work)),
        slots_(count),
        ready_(std::make_unique<std::atomic<bool>[]>(count)) {
    if (count_ < 2) return;
    const std::size_t threads = std::min<std::size_t>(
        {kThreads, count_, std::max(1u, std::thread::hardware_concurrency())});
    for (std::size_t t = 0; t < threads; ++t) threads_.emplace_back([this] { run(); });
  }

  ~ScanWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    taken_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  ScanWorkers(const ScanWorkers&) = delete;
  ScanWorkers& operator=(const ScanWorkers&) = delete;

  // The next result in order, once it is worked out; what work threw for it is thrown here.
  Result next() {
    const std::size_t i = next_;  // only the caller's thread moves next_ on
    if (threads_.empty()) {
      ++next_;
      return work_(i);
    }
    // A result is usually a few microseconds away: waiting for it awake costs less than going
    // to sleep and being woken, which on a virtual machine can take longer than the image.
    for (int spin = 0; spin < kSpins && !ready_[i].load(std::memory_order_acquire); ++spin) relax();
    std::unique_lock lock(mutex_);
    if (!slots_[i]) {
      waiting_ = true;
      done_.wait(lock, [&] { return slots_[i].has_value(); });
      waiting_ = false;
    }
    Slot slot = std::move(*slots_[i]);
    slots_[i].reset();
    ++next_;
    const bool wake = sleeping_ > 0 && claimed_ + kAhead / 2 <= next_ + kAhead;
    lock.unlock();
    if (wake) taken_.notify_all();
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(*slot.result);
  }

 private:
  static constexpr std::size_t kThreads = 8;
  static constexpr std::size_t kAhead = 64;
  static constexpr int kSpins = 4096;

  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
  };

  // A pause of the processor while it waits awake.
  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // A full window is waited out until half of it has been taken, so that threads are woken
      // once for many results rather than once for each.
      if (!stopping_ && claimed_ < count_ && claimed_ >= next_ + kAhead) {
        ++sleeping_;
        taken_.wait(lock, [&] { return stopping_ || claimed_ + kAhead / 2 <= next_ + kAhead; });
        --sleeping_;
      }
      if (stopping_ || claimed_ >= count_) return;
      const std::size_t i = claimed_++;
      lock.unlock();
      Slot slot;
      try {
        slot.result.emplace(work_(i));
      } catch (...) {
        slot.failure = std::current_exception();
      }
      lock.lock();
      slots_[i] = std::move(slot);
      ready_[i].store(true, std::memory_order_release);
      if (i == next_ && waiting_) done_.notify_one();
    }
  }

  const std::size_t count_;
  const Work work_;
  std::mutex mutex_;
  std::condition_variable done_, taken_;
  std::vector<std::optional<Slot>> slots_;
  std::unique_ptr<std::atomic<bool>[]> ready_;  // slots_[i] is filled
  std::size_t claimed_ = 0, next_ = 0;          // the next result to work out, and to take
  std::size_t sleeping_ = 0;                    // workers waiting for room
  bool waiting_ = false;                        // next() waiting for its result
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace gm::host
