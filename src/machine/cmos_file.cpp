// CMOS kept in an image file of raw register bytes, as PC emulators keep it.
//
// Locking: the run holds an exclusive, non-blocking flock on "<image>.lock" beside the image,
// not on the image itself, because every save renames a new file over the image: a lock on the
// image would stay with the old, replaced inode and stop nobody. The lock file is never renamed,
// so it guards the image for the whole run. Where the lock file cannot be created (a folder we
// may not write), the image is used read-only anyway and the lock is taken on the image file.
//
// Saving: every write builds the new contents in a temporary file in the image's folder, syncs
// it and renames it over the image, so the file holds either the old or the new contents at any
// moment, even when the run is killed.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "machine/cmos.h"

namespace gm::machine {
namespace {

constexpr std::size_t kMinSize = 64;
constexpr std::size_t kMaxSize = 65536;

std::string folder_of(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

bool write_all(int fd, const std::vector<uint8_t>& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file at path with data, atomically. Returns 0 or an errno value.
int save_atomically(const std::string& path, const std::vector<uint8_t>& data, mode_t mode) {
  std::string tmp = path + ".tmp.XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errno;
  int err = 0;
  if (::fchmod(fd, mode) != 0 || !write_all(fd, data) || ::fsync(fd) != 0)
    err = errno ? errno : EIO;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return err;
  }
  int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

// Can a save succeed? The image must be writable and the folder must take a temporary file.
int probe_writable(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  std::string tmp = path + ".tmp.XXXXXX";
  fd = ::mkstemp(tmp.data());
  if (fd < 0) return errno;
  ::close(fd);
  ::unlink(tmp.c_str());
  return 0;
}

class FileCmos final : public Cmos {
 public:
  FileCmos(std::string path, std::vector<uint8_t> bytes, int lock_fd, bool writable, mode_t mode)
      : path_(std::move(path)),
        bytes_(std::move(bytes)),
        lock_fd_(lock_fd),
        writable_(writable),
        mode_(mode) {}
  ~FileCmos() override {
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }
  FileCmos(const FileCmos&) = delete;
  FileCmos& operator=(const FileCmos&) = delete;

  [[nodiscard]] std::size_t size() const override { return bytes_.size(); }
  [[nodiscard]] uint8_t read(std::size_t reg) const override {
    return reg < bytes_.size() ? bytes_[reg] : uint8_t{0xFF};
  }
  bool write(std::size_t reg, uint8_t value) override {
    if (!writable_ || reg >= bytes_.size()) return false;
    std::vector<uint8_t> next = bytes_;
    next[reg] = value;
    if (save_atomically(path_, next, mode_) != 0) return false;
    bytes_ = std::move(next);
    return true;
  }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  int lock_fd_;
  bool writable_;
  mode_t mode_;
};

std::string why(const std::string& path, const std::string& reason) { return path + ": " + reason; }

// Takes the run's lock; returns the descriptor holding it, or -1 with the reason in error.
int take_lock(const std::string& path, std::string& error) {
  std::string lock_path = path + ".lock";
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = why(path, std::strerror(errno));
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    ::close(fd);
    error = e == EWOULDBLOCK ? why(path, "is in use by another run of geomatch")
                             : why(path, std::string("cannot be locked: ") + std::strerror(e));
    return -1;
  }
  return fd;
}

std::string size_problem(std::size_t size) {
  if (size >= kMinSize && size <= kMaxSize) return {};
  return (size < kMinSize ? "too small for a CMOS image (" : "too large for a CMOS image (") +
         std::to_string(size) + " bytes, 64 to 65536 expected)";
}

// An image named through a symbolic link (a link to an emulator's nvr file, say) is the file
// the link leads to: saves replace that file, not the link, and the lock lies beside it, so
// runs that name the same image differently still meet the same lock. A dangling link leads
// to where the image is to be created.
std::string image_behind(const std::string& given) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_symlink(given, ec)) return given;
  fs::path target = fs::read_symlink(given, ec);
  if (ec) return given;
  if (target.is_relative()) target = fs::path(given).parent_path() / target;
  fs::path resolved = fs::weakly_canonical(target, ec);
  return ec ? given : resolved.string();
}

}  // namespace

CmosOpenResult open_cmos_file(const std::string& given) {
  CmosOpenResult r;
  const std::string path = image_behind(given);
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) {
    r.error = why(path, std::strerror(errno));
    return r;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    r.error = why(path, "not a regular file");
    return r;
  }
  if (exists) {
    if (std::string p = size_problem(static_cast<std::size_t>(st.st_size)); !p.empty()) {
      r.error = why(path, p);
      return r;
    }
    // An image we may not read is refused before the lock file is made, so that a refused
    // image leaves nothing behind.
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
      r.error = why(path, std::strerror(errno));
      return r;
    }
    ::close(probe);
  }

  int lock_fd = take_lock(path, r.error);
  if (lock_fd < 0) return r;

  // Another run may have created the image between the first look and the lock.
  if (!exists) exists = ::stat(path.c_str(), &st) == 0;
  if (!exists) {
    if (int e = save_atomically(path, default_cmos_contents(), 0644); e != 0) {
      ::close(lock_fd);
      r.error = why(path, std::string("cannot be created: ") + std::strerror(e));
      return r;
    }
  }

  // Read under the lock: what an earlier run left is what this run starts from.
  std::vector<uint8_t> bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::string problem;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    problem = std::strerror(errno);
  } else if (problem = size_problem(static_cast<std::size_t>(st.st_size)); problem.empty()) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        problem = n < 0 ? std::strerror(errno) : "file shrank while being read";
        break;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  if (fd >= 0) ::close(fd);
  if (!problem.empty()) {
    ::close(lock_fd);
    r.error = why(path, problem);
    return r;
  }

  bool writable = true;
  if (int e = probe_writable(path); e != 0) {
    writable = false;
    r.warning = why(path, std::string("cannot be written (") + std::strerror(e) +
                              "); CMOS changes will not be saved");
  }
  r.cmos =
      std::make_unique<FileCmos>(path, std::move(bytes), lock_fd, writable, st.st_mode & 07777);
  return r;
}

}  // namespace gm::machine
