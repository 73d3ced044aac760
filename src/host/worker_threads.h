// A few threads that run the jobs they are given and end when none is left. On some machines
// ending a thread is costly when the system made its stack (the stack is given back, which
// makes every processor flush its address cache), and so is a program's end while threads
// sleep (each is woken to end): these threads run on stacks of the program's own, kept for the
// next ones, and end as soon as their work is done.
#pragma once

#include <pthread.h>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace gm::host {

class WorkerThreads {
 public:
  // Six, with the caller seven: on a shared virtual machine more threads make a scan slower,
  // as they wait for processors the host gives to others.
  static constexpr std::size_t kMax = 6;

  // How many threads there are at most: kMax, or as many as the machine runs at once if fewer.
  static std::size_t count();

  // Runs job copies times, each on a thread as one is free: threads still running take the new
  // jobs too, and others are started for the rest, up to count() in all.
  static void run(std::size_t copies, const std::function<void()>& job);

 private:
  enum class Use { free, serving, ended };  // ended: to be joined before its stack is used again
  struct Slot {
    pthread_t thread{};
    Use use = Use::free;
    std::function<void()> first;  // the job a thread starts with, taken without the lock
  };

  WorkerThreads() = default;
  static WorkerThreads& the();
  static void* serve(void* slot);
  int start(std::size_t slot, std::function<void()>& first);

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  std::array<Slot, kMax> slots_;
  char* stacks_ = nullptr;  // kMax stacks, each above a guard page, made once
};

}  // namespace gm::host
