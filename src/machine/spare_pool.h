// Buffers of objects that have gone, kept for the next ones: a scan makes and drops a machine
// an image, often on different threads, and a new buffer each time would be taken from the
// system and given back each time, at the cost of page faults and of flushing every
// processor's address cache. A pool lives as long as the program, for objects that go at its
// end too.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace gm::machine {

// Up to kMax buffers of type Buffer, which is empty when default-constructed. Each thread
// keeps the last few it gave back for itself: taken again on the same processor they are still
// in its cache, and no lock is taken for them.
template <class Buffer, std::size_t kMax>
class SparePool {
 public:
  // A buffer given back before, or an empty one.
  static Buffer take() {
    if (!own_gone_ && !own_.buffers.empty()) {
      Buffer b = std::move(own_.buffers.back());
      own_.buffers.pop_back();
      return b;
    }
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    if (s.buffers.empty()) return Buffer{};
    Buffer b = std::move(s.buffers.back());
    s.buffers.pop_back();
    return b;
  }

  // Keeps b for take(), unless the pool is full.
  static void give(Buffer b) {
    if (!own_gone_ && own_.buffers.size() < kOwn) {
      own_.buffers.push_back(std::move(b));
      return;
    }
    give_shared(std::move(b));
  }

 private:
  static constexpr std::size_t kOwn = 2;

  struct Shared {
    std::mutex mutex;
    std::vector<Buffer> buffers;
  };
  static Shared& shared() {
    static Shared* const s = new Shared;
    return *s;
  }
  static void give_shared(Buffer b) {
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    if (s.buffers.size() < kMax) s.buffers.push_back(std::move(b));
  }

  // A thread's own buffers go to the shared ones when it ends; objects that go after that
  // (at the program's end) give theirs to the shared ones directly.
  struct Own {
    std::vector<Buffer> buffers;
    ~Own() {
      own_gone_ = true;
      for (Buffer& b : buffers) give_shared(std::move(b));
    }
  };
  static inline thread_local Own own_;
  static inline thread_local bool own_gone_ = false;
};

}  // namespace gm::machine
