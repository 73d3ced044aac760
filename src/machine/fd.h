// Host file descriptors: one owner that closes them, and whole-buffer reads and writes that
// go on after interruptions and short transfers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "machine/result.h"

namespace gm::machine {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);
  // Closes the descriptor now; a failed close gives its errno value as the reason and code.
  Result<void> close();

 private:
  int fd_ = -1;
};

// Reads buffer.size() bytes from the descriptor's offset, or fails with why they could not all
// be read ("file shrank while being read" at an early end). The caller names the file.
Result<void> read_whole(int fd, std::span<uint8_t> buffer);

// Writes all of data at the descriptor's offset, or fails with the errno value (as reason and
// code). The caller names the file.
Result<void> write_all(int fd, std::span<const uint8_t> data);
Result<void> write_all(int fd, std::string_view data);

// The failure an errno value gives, for a caller to name.
Error errno_error(int e);

}  // namespace gm::machine
