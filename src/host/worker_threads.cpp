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

// Where stack i of those below starts: above its guard page.
char* stack_at(char* base, std::size_t i) {
  return base + i * (page_bytes() + kStackBytes) + page_bytes();
}

// kMax stacks, each above a page that may not be touched, so that a thread that runs out of
// stack stops there instead of writing over the next one; null with errno set if the system
// gives none.
char* make_stacks() {
  const std::size_t all = WorkerThreads::kMax * (page_bytes() + kStackBytes);
  void* const p =
      ::mmap(nullptr, all, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  char* const base = static_cast<char*>(p);
  for (std::size_t i = 0; i < WorkerThreads::kMax; ++i)
    if (::mprotect(stack_at(base, i), kStackBytes, PROT_READ | PROT_WRITE) != 0) {
      const int error = errno;
      ::munmap(base, all);
      errno = error;
      return nullptr;
    }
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

void* WorkerThreads::serve(void* p) {
  ::prctl(PR_SET_NAME, "geomatch-worker");  // as the system's tools list the program's threads
  WorkerThreads& t = the();
  Slot& slot = *static_cast<Slot*>(p);
  // Started with a job of its own: threads started together do not wait for the lock in turn.
  std::function<void()> first = std::move(slot.first);
  first();
  first = nullptr;
  std::unique_lock lock(t.mutex_);
  while (!t.jobs_.empty()) {
    const std::function<void()> job = std::move(t.jobs_.front());
    t.jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
  slot.use = Use::ended;
  return nullptr;
}

// Starts a thread on slot i, which is not serving, with the job first, which is left as it
// was when no thread could be started; with mutex_ held. 0, or the error.
int WorkerThreads::start(std::size_t i, std::function<void()>& first) {
  Slot& slot = slots_[i];
  // A thread that has ended its work is at most ending itself: its stack is free once it has.
  if (slot.use == Use::ended) ::pthread_join(slot.thread, nullptr);
  slot.use = Use::free;
  if (stacks_ == nullptr) stacks_ = make_stacks();
  if (stacks_ == nullptr) return errno;
  pthread_attr_t attr;
  ::pthread_attr_init(&attr);
  ::pthread_attr_setstack(&attr, stack_at(stacks_, i), kStackBytes);
  slot.first = std::move(first);
  const int error = ::pthread_create(&slot.thread, &attr, &WorkerThreads::serve, &slot);
  ::pthread_attr_destroy(&attr);
  if (error != 0) {
    first = std::move(slot.first);
    return error;
  }
  slot.use = Use::serving;
  return 0;
}

void WorkerThreads::run(std::size_t copies, const std::function<void()>& job) {
  WorkerThreads& t = the();
  const std::lock_guard lock(t.mutex_);
  for (std::size_t i = 0; i < copies; ++i) t.jobs_.push_back(job);
  const std::size_t pending = t.jobs_.size();
  std::size_t serving = 0;
  for (const Slot& s : t.slots_) serving += s.use == Use::serving;
  for (std::size_t i = 0; i < count() && serving < pending; ++i) {
    if (t.slots_[i].use == Use::serving) continue;
    std::function<void()> first = std::move(t.jobs_.front());
    t.jobs_.pop_front();
    if (const int error = t.start(i, first); error != 0) {
      t.jobs_.push_front(std::move(first));
      if (serving > 0) return;  // the threads there are take the jobs
      t.jobs_.clear();  // no thread would: they are not left for what they work for, which goes
      throw std::system_error(error, std::system_category(), "could not start a worker thread");
    }
    ++serving;
  }
}

}  // namespace gm::host
