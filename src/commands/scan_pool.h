// The scan's threads: results worked out on a few threads of the standard library, each
// running the program with a machine and program state of its own, and taken in order on the
// calling thread, which prints them.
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

// Seven, or as many as the machine runs at once if fewer: on a shared virtual machine more
// threads make a scan slower, as they wait for processors the host gives to others.
inline std::size_t scan_threads() {
  return std::min<std::size_t>(7, std::max(1u, std::thread::hardware_concurrency()));
}

// Calls take(i, work(i)) for every i from 0 to count - 1 in order, on the calling thread, while
// work runs on up to scan_threads() threads at once (on none for a single result, or when the
// system starts no thread); at most 256 results wait to be taken. What work or take throws is
// thrown here, for work when its result's turn comes, once the threads have ended.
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
  auto run = [&] {
    for (std::size_t i = next++; i < count && !stop; i = next++) {
      if (i >= taken + kAhead) {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stop || i < taken + kAhead; });
        if (stop) return;
      }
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
  if (count > 1) {
    try {
      while (threads.size() < std::min(count, scan_threads())) threads.emplace_back(run);
    } catch (const std::system_error&) {  // the threads there are do the work
    }
  }
  if (threads.empty()) {
    for (std::size_t i = 0; i < count; ++i) take(i, work(i));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    Slot slot;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return slots[i].done; });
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
