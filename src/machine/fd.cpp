/*
 * Closes descriptors for UniqueFd and moves whole buffers, looping until every byte is transferred
 * or an error, returned as a Result, stops it.
 */
#include "machine/fd.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gm::machine {

void UniqueFd::reset(int fd) {
  // Resetting to the descriptor already held must not close it.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

Error errno_error(int e) { return Error{{}, std::strerror(e), e}; }

Result<void> UniqueFd::close() {
  // Released first, so the destructor cannot close the same number again, even after a failure.
  const int fd = release();
  if (fd < 0 || ::close(fd) == 0) return {};
  return errno_error(errno);
}

Result<void> read_whole(int fd, std::span<uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_error(errno);
    if (n == 0) return Error{{}, "file shrank while being read"};
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> write_all(int fd, std::span<const uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno_error(errno);
    // A write of 0 bytes makes no progress; without this the loop could spin forever.
    if (n == 0) return errno_error(EIO);
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> write_all(int fd, std::string_view data) {
  return write_all(fd, std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

}  // namespace gm::machine
