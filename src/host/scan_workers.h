// The images of a scan, each read and analysed on one of the program's worker threads, and
// taken in order: reading a file and analysing it take about as long as each other, and the workers
// go on with later images while the caller prints the earlier ones. Each thread runs the program on
// a machine of its own, with program state of its own.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "host/worker_threads.h"

namespace gm::host {

template <class Result>
class ScanWorkers {
 public:
  using Work = std::function<Result(std::size_t)>;

  // Sets the program's worker threads to wait for start() when there are likely to be several
  // images (many): a thread takes long to start on some machines, and so they start while the
  // caller finds the images. Each of them first runs prepare, if given: what a thread does the
  // first time takes memory from the system, which holds up the page faults of every other
  // thread of the program (on a virtual machine for milliseconds), and is done here while the
  // caller is busy anyway.
  explicit ScanWorkers(bool many, std::function<void()> prepare = {})
      : threads_(many ? WorkerThreads::count() : 0),
        running_(threads_),
        prepare_(std::move(prepare)) {
    if (threads_ > 0) WorkerThreads::run(threads_, [this] { job(); });
  }

  // Works out the results 0 to count - 1 with work, which must be safe to call from several
  // threads at once, and to call a second time for a result whose first call is held up (see
  // next()); a held-up call may go on after the last result is taken, until this is gone, so
  // what work uses must outlive this. At most kAhead results wait to be taken at any time. A single
  // result is worked out when it is asked for: there is nothing to go on with meanwhile.
  void start(std::size_t count, Work work) {
    {
      const std::lock_guard lock(mutex_);
      count_ = count;
      work_ = std::move(work);
      slots_.resize(count);
      ready_ = std::make_unique<std::atomic<bool>[]>(count);
      on_own_ = count < 2 || threads_ == 0;
    }
    begun_.store(true);
    begun_.notify_all();
  }

  // Waits until no worker thread works for this any more.
  ~ScanWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_.store(true);
    }
    room_.notify_all();
    begun_.store(true);
    begun_.notify_all();
    std::unique_lock lock(mutex_);
    gone_.wait(lock, [&] { return running_ == 0; });
  }

  ScanWorkers(const ScanWorkers&) = delete;
  ScanWorkers& operator=(const ScanWorkers&) = delete;

  // The next result in order, once it is worked out; what work threw for it is thrown here.
  Result next() {
    const std::size_t i = next_.load(std::memory_order_relaxed);  // only this thread moves it
    if (on_own_) {
      next_.store(i + 1, std::memory_order_relaxed);
      return work_(i);
    }
    // While its result is not there, the caller works on the next one that nobody has taken: on
    // some machines a worker thread takes long to start, or to be woken.
    for (std::size_t j = claimed_.load(); !ready_[i].load(std::memory_order_acquire);) {
      if (j >= count_ || j >= i + kAhead) break;
      if (claimed_.compare_exchange_weak(j, j + 1)) work_on(j);
    }
    // A result is usually a few microseconds away: waiting for it awake costs less than going
    // to sleep and being woken, which on a virtual machine can take longer than the image.
    const Clock::time_point since = Clock::now();
    for (int spin = 0; spin < kSpins && !ready_[i].load(std::memory_order_acquire); ++spin) relax();
    std::optional<Slot> own;
    if (!ready_[i].load(std::memory_order_acquire)) {
      // The worker can be held up (on a virtual machine its processor can stop for a few
      // milliseconds): once it has taken four times as long as a result usually takes, the
      // caller works the result out itself, and takes its own.
      const Clock::duration usual{typical_.load(std::memory_order_relaxed)};
      std::unique_lock lock(mutex_);
      waiting_.store(true);
      const bool there =
          done_.wait_until(lock, since + std::max<Clock::duration>(kLeastHold, 4 * usual),
                           [&] { return ready_[i].load(); });
      waiting_.store(false);
      lock.unlock();
      if (!there) own = work_out(i);
    }
    Slot slot = own ? std::move(*own) : std::move(*slots_[i]);
    if (!own) slots_[i].reset();  // else the worker's, when it comes, stays until the end
    next_.store(i + 1);
    // Workers waiting for room are woken once for every half window taken, not for each.
    if ((i + 1) % (kAhead / 2) == 0 && sleeping_.load() > 0) {
      const std::lock_guard lock(mutex_);
      room_.notify_all();
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    return std::move(*slot.result);
  }

 private:
  static constexpr std::size_t kAhead = 256;
  static constexpr int kSpins = 4096;
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kLeastHold{200};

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

  // One worker thread's part; the last thing it does here is to say that it is done.
  void job() {
    run();
    const std::lock_guard lock(mutex_);
    --running_;
    gone_.notify_all();
  }

  // Results are claimed one at a time and without a lock. The workers wait for start() on
  // begun_ alone, which wakes them all at once: woken through a lock they would run one after
  // the other as each got it, and on a virtual machine each can take a millisecond to be woken.
  // The lock and the condition variables are for sleeping only: for room in the window, and in
  // next().
  void run() {
    if (prepare_) prepare_();
    begun_.wait(false);
    if (on_own_ || stopping_) return;
    while (!stopping_.load()) {
      const std::size_t i = claimed_.fetch_add(1);
      if (i >= count_) return;
      if (i >= next_.load() + kAhead) {
        std::unique_lock lock(mutex_);
        sleeping_.fetch_add(1);
        room_.wait(lock, [&] { return stopping_ || i < next_.load() + kAhead; });
        sleeping_.fetch_sub(1);
        if (stopping_) return;
      }
      work_on(i);
    }
  }

  // Result i, and how long it took in the running mean of typical_.
  Slot work_out(std::size_t i) {
    const Clock::time_point from = Clock::now();
    Slot slot;
    try {
      slot.result.emplace(work_(i));
    } catch (...) {
      slot.failure = std::current_exception();
    }
    const Clock::rep took = (Clock::now() - from).count();
    const Clock::rep mean = typical_.load(std::memory_order_relaxed);
    typical_.store(mean == 0 ? took : mean + (took - mean) / 8, std::memory_order_relaxed);
    return slot;
  }

  // Works out result i and says that it is there.
  void work_on(std::size_t i) {
    slots_[i] = work_out(i);
    ready_[i].store(true);
    if (waiting_.load() && next_.load() == i) {
      const std::lock_guard lock(mutex_);
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable done_, room_, gone_;
  const std::size_t threads_;  // worker threads that work for this
  std::size_t running_;        // of them, those that have not yet ended their part
  const std::function<void()> prepare_;
  std::size_t count_ = 0;  // these four are set by start() and then only read
  Work work_;
  std::vector<std::optional<Slot>> slots_;
  std::unique_ptr<std::atomic<bool>[]> ready_;     // slots_[i] is filled
  std::atomic<std::size_t> claimed_{0}, next_{0};  // the next result to work out, and to take
  std::atomic<std::size_t> sleeping_{0};           // workers waiting for room
  std::atomic<bool> waiting_{false};               // next() asleep for its result
  std::atomic<Clock::rep> typical_{0};             // how long a result takes, a running mean
  bool on_own_ = false;                            // next() does the work
  std::atomic<bool> begun_{false};                 // start() was called, or this is going
  std::atomic<bool> stopping_{false};
};

}  // namespace gm::host
