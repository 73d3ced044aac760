#include "host/worker_threads.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

namespace gm::host {
namespace {

constexpr std::size_t kStackBytes = 8 * 1024 * 1024;  // what the system gives a thread

std::size_t page_bytes() {
  static const auto n = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return n;
}

// kMax stacks, each above a page that may not be touched, so that a thread that runs out of
// stack stops there instead of writing over the next one.
char* make_stacks() {
  const std::size_t each = page_bytes() + kStackBytes;
  void* const all = ::mmap(nullptr, WorkerThreads::kMax * each, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (all == MAP_FAILED) throw std::system_error(errno, std::system_category(), "thread stacks");
  char* const base = static_cast<char*>(all);
  for (std::size_t i = 0; i < WorkerThreads::kMax; ++i)
    if (::mprotect(base + i * each + page_bytes(), kStackBytes, PROT_READ | PROT_WRITE) != 0)
      throw std::system_error(errno, std::system_category(), "thread stacks");
  return base;
}

}  // namespace

std::size_t WorkerThreads::count() {
  // Asked once: the system is asked by reading a file.
  static const std::size_t n =
      std::min<std::size_t>(kMax, std::max(1u, std::thread::hardware_concurrency()));
  return n;
}

WorkerThreads& WorkerThreads::the() {
  static WorkerThreads* const threads = new WorkerThreads;  // its threads may outlive main
  return *threads;
}

void* WorkerThreads::serve(void* slot) {
  ::prctl(PR_SET_NAME, "geomatch-worker");  // as the system's tools list the program's threads
  WorkerThreads& t = the();
  std::unique_lock lock(t.mutex_);
  while (!t.jobs_.empty()) {
    const std::function<void()> job = std::move(t.jobs_.front());
    t.jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
  static_cast<Slot*>(slot)->use = Use::ended;
  return nullptr;
}

// Starts a thread on slot i, which is not serving; with mutex_ held.
void WorkerThreads::start(std::size_t i) {
  Slot& slot = slots_[i];
  // A thread that has ended its work is at most ending itself: its stack is free once it has.
  if (slot.use == Use::ended) ::pthread_join(slot.thread, nullptr);
  slot.use = Use::free;
  if (stacks_ == nullptr) stacks_ = make_stacks();
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstack(&attr, stacks_ + i * (page_bytes() + kStackBytes) + page_bytes(),
                          kStackBytes);
  const int error = ::pthread_create(&slot.thread, &attr, &WorkerThreads::serve, &slot);
  ::pthread_attr_destroy(&attr);
  if (error != 0) throw std::system_error(error, std::system_category(), "a worker thread");
  slot.use = Use::serving;
}

void WorkerThreads::run(std::size_t copies, const std::function<void()>& job) {
  WorkerThreads& t = the();
  const std::lock_guard lock(t.mutex_);
  const std::size_t queued = t.jobs_.size();
  for (std::size_t i = 0; i < copies; ++i) t.jobs_.push_back(job);
  std::size_t serving = 0;
  for (const Slot& s : t.slots_) serving += s.use == Use::serving;
  for (std::size_t i = 0; i < count() && serving < t.jobs_.size(); ++i) {
    if (t.slots_[i].use == Use::serving) continue;
    try {
      t.start(i);
    } catch (...) {
      if (serving > 0) return;  // the threads there are take the jobs
      t.jobs_.resize(queued);   // no thread would: they are not left for what they work for
      throw;
    }
    ++serving;
  }
}

}  // namespace gm::host
