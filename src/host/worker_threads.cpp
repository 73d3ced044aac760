#include "host/worker_threads.h"

#include <algorithm>
#include <utility>

namespace gm::host {

std::size_t WorkerThreads::count() {
  // Asked once: the system is asked by reading a file.
  static const std::size_t n =
      std::min<std::size_t>(kMax, std::max(1u, std::thread::hardware_concurrency()));
  return n;
}

WorkerThreads& WorkerThreads::the() {
  static WorkerThreads* const threads = new WorkerThreads;  // never ends: see the header
  return *threads;
}

WorkerThreads::WorkerThreads() {
  for (std::size_t i = 0; i < count(); ++i) std::thread([this] { serve(); }).detach();
}

void WorkerThreads::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return !jobs_.empty(); });
    const std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

void WorkerThreads::run(std::size_t copies, const std::function<void()>& job) {
  WorkerThreads& t = the();
  {
    const std::lock_guard lock(t.mutex_);
    for (std::size_t i = 0; i < copies; ++i) t.jobs_.push_back(job);
  }
  t.queued_.notify_all();
}

}  // namespace gm::host
