// A few threads that live as long as the program and run the jobs they are given. Starting a
// thread, and letting it end, take long on some machines (an end gives the thread's stack back
// to the system, which makes every processor flush its address cache): a scan's workers are
// these threads, started once, and the program ends without waiting for them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace gm::host {

class WorkerThreads {
 public:
  // Six, with the caller seven: on a shared virtual machine more threads make a scan slower,
  // as they wait for processors the host gives to others.
  static constexpr std::size_t kMax = 6;

  // How many threads there are: kMax, or as many as the machine runs at once if fewer.
  static std::size_t count();

  // Runs job copies times, each on a thread as one is free; the threads start the first time.
  static void run(std::size_t copies, const std::function<void()>& job);

 private:
  WorkerThreads();
  static WorkerThreads& the();
  void serve();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace gm::host
