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

// Up to kMax buffers of type Buffer, which is empty when default-constructed.
template <class Buffer, std::size_t kMax>
class SparePool {
 public:
  // A buffer given back before, or an empty one.
  static Buffer take() {
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    if (s.buffers.empty()) return Buffer{};
    Buffer b = std::move(s.buffers.back());
    s.buffers.pop_back();
    return b;
  }

  // Keeps b for take(), unless the pool is full.
  static void give(Buffer b) {
    Shared& s = shared();
    const std::lock_guard lock(s.mutex);
    if (s.buffers.size() < kMax) s.buffers.push_back(std::move(b));
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::vector<Buffer> buffers;
  };
  static Shared& shared() {
    static Shared* const s = new Shared;
    return *s;
  }
};

}  // namespace gm::machine
