// The scan's threads: results worked out on the calling thread and a few threads of the
// standard library, each running the program with a machine and program state of its own, and
// taken in order on the calling thread, which prints them.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace gm::commands {

// Seven, the calling thread among them, or as many as the machine runs at once if fewer: on a
// shared virtual machine more threads make a scan slower, as they wait for processors the host
// gives to others.
inline std::size_t scan_threads() {
  return std::min<std::size_t>(7, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls take(i, work(i)) for every i from 0 to count - 1 in order, on the calling thread, while
// work runs on scan_threads() threads at once: the calling thread and as many started here less
// one. count is what prepare() returns, on the calling thread. With early, the threads start
// before prepare and each calls warm() while it runs (a thread's first work takes its memory
// and the program's code from the system, which holds up every other thread of the program: on
// a virtual machine for milliseconds); otherwise they start after it, none for a single result.
// The first thread started starts the others, so that the calling thread pays for one start.
// The calling thread takes the next work whenever the result whose turn it is is not done, and
// waits only when no work is left; at most 256 results, and one more for each thread, wait to be
// taken. What prepare, work or take throws is thrown here, for work when its result's turn
// comes, once the threads have ended; what warm throws is ignored.
template <class Result, class Prepare, class Warm, class Work, class Take>
void in_order(bool early, const Prepare& prepare, const Warm& warm, const Work& work,
              const Take& take) {
  constexpr std::size_t kAhead = 256;
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };
  std::vector<Slot> slots;  // its size set before counted; its slots under mutex
  std::size_t count = 0;    // set before counted
  bool counted = false;     // under mutex
  std::atomic<std::size_t> next{0}, taken{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ready, room;
  auto finish = [&](std::size_t i) {
    Slot slot;
    try {
      slot.result.emplace(work(i));
    } catch (...) {
      slot.failure = std::current_exception();
    }
    slot.done = true;
    std::unique_lock lock(mutex);
    slots[i] = std::move(slot);
    const bool awaited = i == taken;
    lock.unlock();
    if (awaited) ready.notify_one();
  };
  auto run = [&] {
    if (early) {
      try {
        warm();
      } catch (...) {  // the work will meet it again, and say so at its turn
      }
    }
    {
      std::unique_lock lock(mutex);
      room.wait(lock, [&] { return stop || counted; });
    }
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      if (i >= taken + kAhead) {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stop || i < taken + kAhead; });
        if (stop) return;
      }
      finish(i);
    }
  };
  std::vector<std::thread> others;  // written by the first thread before it runs
  std::optional<std::thread> first;
  struct Join {  // at the end, and when this is left by a throw
    std::optional<std::thread>& first;
    std::vector<std::thread>& others;
    std::mutex& mutex;
    std::atomic<bool>& stop;
    std::condition_variable& room;
    ~Join() {
      {
        const std::lock_guard lock(mutex);
        stop = true;
      }
      room.notify_all();
      if (first) first->join();  // after which the others are all there
      for (std::thread& t : others) t.join();
    }
  } join{first, others, mutex, stop, room};
  auto start = [&](std::size_t threads) {
    try {
      if (threads > 1)
        first.emplace([&, threads] {
          try {
            while (others.size() + 2 < threads) others.emplace_back(run);
          } catch (const std::system_error&) {  // the threads there are do the work
          }
          run();
        });
    } catch (const std::system_error&) {  // the calling thread does the work
    }
  };
  if (early) start(scan_threads());
  count = prepare();
  slots.resize(count);
  {
    const std::lock_guard lock(mutex);
    counted = true;
  }
  room.notify_all();
  if (!early) start(std::min(count, scan_threads()));
  for (std::size_t i = 0; i < count; ++i) {
    Slot slot;
    {
      std::unique_lock lock(mutex);
      while (!slots[i].done) {
        if (const std::size_t j = next++; j < count) {
          lock.unlock();
          finish(j);
          lock.lock();
        } else {
          ready.wait(lock, [&] { return slots[i].done; });
        }
      }
      slot = std::move(slots[i]);
      taken = i + 1;
    }
    // Threads waiting for room are woken once for every half window taken, not for each.
    if ((i + 1) % (kAhead / 2) == 0) room.notify_all();
    if (slot.failure) std::rethrow_exception(slot.failure);
    take(i, std::move(*slot.result));
  }
}

// The same for a count known before, the threads started after it.
template <class Result, class Work, class Take>
void in_order(std::size_t count, const Work& work, const Take& take) {
  in_order<Result>(
      false, [count] { return count; }, [] {}, work, take);
}

}  // namespace gm::commands
