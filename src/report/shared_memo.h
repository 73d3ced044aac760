// Values that many machines of one process share, worked out once: a scan meets one drive-type
// table in many images (a maker's BIOS versions share theirs), and what follows from the table
// alone (the best types of the catalogue's drives, the JSON of the listing and of the answers)
// is the same in all of them.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace gm::report {

// Values by key, for the process and all its threads: get works a value out with make the first
// time its key comes (on the thread that asks, without holding the others up; two threads that
// ask at once may both work it out), and shares it from then on. It forgets all it holds when
// it holds kMost values.
template <class Key, class Value, std::size_t kMost = 256>
class SharedMemo {
 public:
  template <class Make>
  std::shared_ptr<const Value> get(const Key& key, const Make& make) {
    {
      const std::lock_guard hold(mutex_);
      if (const auto it = known_.find(key); it != known_.end()) return it->second;
    }
    auto value = std::make_shared<const Value>(make());
    const std::lock_guard hold(mutex_);
    if (known_.size() >= kMost) known_.clear();
    known_.emplace(key, value);
    return value;
  }

 private:
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<const Value>> known_;
};

}  // namespace gm::report
