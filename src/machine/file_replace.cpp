#include "machine/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

namespace gm::machine {
namespace {

// Temporary files are "<name>.geomatch-" and six letters or digits.
constexpr std::string_view kTempMark = ".geomatch-";
constexpr std::size_t kTempTail = 6;

int g_fault_step = 0;  // inject_replace_fault: steps to go until the failing one; 0: none
int g_fault_errno = 0;

// One fallible step: runs op (which returns 0 or an errno value) unless an injected failure's
// turn has come; then op is not run and the failure is returned.
template <class Op>
int step(Op op) {
  if (g_fault_step > 0 && --g_fault_step == 0) return g_fault_errno;
  return op();
}

int err_of(int result) { return result == 0 ? 0 : errno; }

std::string why_failed(const char* what, int e) {
  return std::string(what) + ": " + std::strerror(e);
}

std::string folder_of(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string name_of(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens a new file name + kTempMark + six letters or digits in folder, created here and now with
// mode; returns -1 with errno set when none can be made.
int create_temporary(int folder, const std::string& name, mode_t mode, std::string& temp) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 rng(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = name + std::string(kTempMark);
    for (std::size_t i = 0; i < kTempTail; ++i) temp.push_back(kChars[rng() % (sizeof kChars - 1)]);
    const int fd =
        ::openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The owner, group and mode a replacement of a file of st gets: its mode, and its owner and
// group where this user may give them (root, or the owner).
FileOwner owner_for(const struct stat& st) {
  const bool may_chown = ::geteuid() == 0 || ::geteuid() == st.st_uid;
  return FileOwner{may_chown ? st.st_uid : ::geteuid(), may_chown ? st.st_gid : ::getegid(),
                   static_cast<mode_t>(st.st_mode & 07777)};
}

}  // namespace

void inject_replace_fault(int n, int err) {
  g_fault_step = n;
  g_fault_errno = err;
}

std::optional<FilePlace> place_of_name(const std::string& path, std::string& error) {
  FilePlace place;
  place.name = name_of(path);
  if (place.name.empty() || place.name == "." || place.name == "..") {
    error = "not a file name";
    return std::nullopt;
  }
  place.path = path;
  place.folder.reset(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid()) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return place;
}

std::optional<FilePlace> place_of_open_file(int fd, const std::string& path, std::string& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // The kernel's name of the open file. Without /proc, the name given must be the file itself
  // (no link at its end).
  std::string name = path;
  char proc[32];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  std::string buffer(4096, '\0');
  const ssize_t n = ::readlink(proc, buffer.data(), buffer.size());
  if (n > 0 && static_cast<std::size_t>(n) < buffer.size() && buffer[0] == '/') {
    buffer.resize(static_cast<std::size_t>(n));
    name = buffer;
  }
  std::optional<FilePlace> place = place_of_name(name, error);
  struct stat there {};
  if (place &&
      (::fstatat(place->folder.get(), place->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
       !same_file(st, there))) {
    error = "its folder cannot be found (it was moved or removed while it was opened)";
    return std::nullopt;
  }
  return place;
}

std::optional<FileReplacement> FileReplacement::begin(const FilePlace& place,
                                                      const std::optional<FileOwner>& owner,
                                                      std::string& error, int* code) {
  std::string temp;
  int raw = -1;
  UniqueFd folder(::fcntl(place.folder.get(), F_DUPFD_CLOEXEC, 0));
  int e = step([&] {
    if (!folder.valid()) return errno;
    // Only its owner may open the file until it has the mode of the file it replaces; a new
    // file gets 0666 as the umask allows.
    raw = create_temporary(folder.get(), place.name, owner ? 0600 : 0666, temp);
    return raw < 0 ? errno : 0;
  });
  auto fail = [&](const char* what) {
    error = why_failed(what, e);
    if (code) *code = e;
    return std::nullopt;
  };
  if (e != 0) return fail("creating a temporary file beside it");
  FileReplacement r(std::move(folder), place.name, std::move(temp), UniqueFd(raw));
  if (owner) {
    const bool same = ::geteuid() == owner->uid && ::getegid() == owner->gid;
    e = step([&] { return same ? 0 : err_of(::fchown(raw, owner->uid, owner->gid)); });
    if (e != 0) return fail("giving the new file the owner and group of the old one");
    e = step([&] { return err_of(::fchmod(raw, owner->mode)); });
    if (e != 0) return fail("giving the new file the mode of the old one");
  }
  return r;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temp_(std::exchange(other.temp_, std::string())),
      fd_(std::move(other.fd_)),
      error_code_(other.error_code_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    temp_ = std::exchange(other.temp_, std::string());
    fd_ = std::move(other.fd_);
    error_code_ = other.error_code_;
  }
  return *this;
}

std::string FileReplacement::failed(const char* what, int e) {
  error_code_ = e;
  return why_failed(what, e);
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (temp_.empty()) return;
  ::unlinkat(folder_.get(), temp_.c_str(), 0);
  temp_.clear();
  fd_.reset();
}

std::string FileReplacement::write(std::span<const uint8_t> data) {
  if (const int e = step([&] { return write_all(fd_.get(), data); }); e != 0)
    return failed("writing the new contents", e);
  return {};
}

std::string FileReplacement::write(std::string_view data) {
  return write(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

std::string FileReplacement::sync_and_close(bool keep_open) {
  if (const int e = step([&] { return err_of(::fsync(fd_.get())); }); e != 0)
    return failed("syncing the new contents", e);
  if (const int e = step([&] { return keep_open ? 0 : fd_.close(); }); e != 0)
    return failed("closing the new file", e);
  return {};
}

// The new name reaches the disk when the folder is synced.
void FileReplacement::finish(UniqueFd* keep_open) {
  temp_.clear();
  if (keep_open) *keep_open = std::move(fd_);
  ::fsync(folder_.get());
}

std::string FileReplacement::commit(UniqueFd* keep_open) {
  std::string why = sync_and_close(keep_open != nullptr);
  if (why.empty()) {
    if (const int e = step([&] {
          return err_of(::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()));
        });
        e != 0)
      why = failed("renaming the new file over it", e);
  }
  if (!why.empty()) {
    abandon();
    return why;
  }
  finish(keep_open);
  return {};
}

std::string FileReplacement::commit_new(UniqueFd* keep_open, bool& existed) {
  existed = false;
  std::string why = sync_and_close(keep_open != nullptr);
  if (why.empty()) {
    // A second name for the new file, given only when the name is free; on a file system
    // without hard links, a rename once the name is seen to be free.
    const int e = step([&] {
      const int linked =
          err_of(::linkat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str(), 0));
      if (linked != EPERM && linked != EOPNOTSUPP && linked != EMLINK && linked != ENOSYS)
        return linked;
      struct stat st {};
      if (::fstatat(folder_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
      return err_of(::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()));
    });
    existed = e == EEXIST;
    if (e != 0 && !existed) why = failed("giving the new file its name", e);
  }
  if (!why.empty() || existed) {
    abandon();
    return why;
  }
  ::unlinkat(folder_.get(), temp_.c_str(), 0);  // the temporary name, where the link left it
  finish(keep_open);
  return {};
}

std::string open_for_writing(const std::string& path, std::optional<FileReplacement>& replacement,
                             UniqueFd& device, int* code) {
  int e = 0;
  auto fail = [&](std::string why) {
    if (code) *code = e != 0 ? e : ENOENT;  // the name leads to no file that can be written
    return why;
  };
  for (int attempt = 0;; ++attempt) {
    // The kernel follows the links of the name, as it does for any program.
    const UniqueFd there(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    std::string why;
    if (there.valid() && ::fstat(there.get(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        // The device found, opened again through the open file itself (by name only where
        // there is no /proc), so that nothing put at the name meanwhile is opened instead.
        char proc[32];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", there.get());
        constexpr int kFlags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY;
        device.reset(::open(proc, kFlags));
        if (!device.valid() && errno == ENOENT) device.reset(::open(path.c_str(), kFlags));
        e = errno;
        return device.valid() ? std::string() : fail(std::strerror(e));
      }
      std::optional<FilePlace> place = place_of_open_file(there.get(), path, why);
      if (place) replacement = FileReplacement::begin(*place, owner_for(st), why, &e);
      return replacement ? std::string() : fail(why);
    }
    e = errno;
    if (e != ENOENT) return fail(std::strerror(e));
    std::optional<FilePlace> place = place_of_name(path, why);
    if (!place) return fail(why);
    if (::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      replacement = FileReplacement::begin(*place, std::nullopt, why, &e);
      return replacement ? std::string() : fail(why);
    }
    // A link that leads nowhere yet: the kernel makes the file where it leads, if it lets this
    // user follow the link; that new file is written directly.
    device.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    e = errno;
    if (!device.valid()) return fail(std::strerror(e));
    // A file that another run made there meanwhile is replaced as one that was there.
    if (::fstat(device.get(), &st) != 0 || st.st_size == 0) return {};
    device.reset();
    if (attempt == 2) {
      e = EAGAIN;
      return fail("keeps changing while it is opened");
    }
  }
}

std::string write_whole_file(const std::string& path, std::string_view data) {
  std::optional<FileReplacement> replacement;
  UniqueFd device;
  if (std::string why = open_for_writing(path, replacement, device); !why.empty()) return why;
  if (!replacement) {
    if (const int e = write_all(device.get(), data); e != 0) return std::strerror(e);
    const int e = device.close();
    return e == 0 ? std::string() : std::strerror(e);
  }
  if (std::string why = replacement->write(data); !why.empty()) return why;
  return replacement->commit();
}

void remove_stale_temporaries(const FilePlace& place) {
  const std::string prefix = place.name + std::string(kTempMark);
  const int copy = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
  if (dir == nullptr) {
    if (copy >= 0) ::close(copy);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() != prefix.size() + kTempTail || name.substr(0, prefix.size()) != prefix)
      continue;
    bool ours = true;
    for (const char ch : name.substr(prefix.size()))
      ours = ours && std::isalnum(static_cast<unsigned char>(ch)) != 0;
    struct stat st {};
    if (ours && ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode))
      ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace gm::machine
