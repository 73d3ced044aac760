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
// one (none for a single result, or when the system starts no thread). The calling thread takes
// the next work whenever the result whose turn it is is not done, and waits only when no work
// is left; at most 256 results, and one more for each thread, wait to be taken. What work or
// take throws is thrown here, for work when its result's turn comes, once the threads have
// ended.
template <class Result, class Work, class Take>
void in_order(std::size_t count, const Work& work, const Take& take) {
  constexpr std::size_t kAhead = 256;
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
    bool done = false;
  };
  std::vector<Slot> slots(count);  // under mutex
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
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      if (i >= taken + kAhead) {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stop || i < taken + kAhead; });
        if (stop) return;
      }
      finish(i);
    }
  };
  std::vector<std::thread> threads;
  struct Join {  // at the end, and when this is left by a throw
    std::vector<std::thread>& threads;
    std::mutex& mutex;
    std::atomic<bool>& stop;
    std::condition_variable& room;
    ~Join() {
      {
        const std::lock_guard lock(mutex);
        stop = true;
      }
      room.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } join{threads, mutex, stop, room};
  try {
    while (threads.size() + 1 < std::min(count, scan_threads())) threads.emplace_back(run);
  } catch (const std::system_error&) {  // the threads there are do the work
  }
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

}  // namespace gm::commands
