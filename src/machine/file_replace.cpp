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

// A step of a replacement that failed with errno value e.
Error failure(const char* what, int e) { return Error{what, std::strerror(e), e}; }

int errno_of(const Result<void>& r) { return r ? 0 : r.error().code; }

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

Result<FilePlace> place_of_name(const std::string& path) {
  FilePlace place;
  place.name = name_of(path);
  if (place.name.empty() || place.name == "." || place.name == "..")
    return Error{{}, "not a file name"};
  place.path = path;
  place.folder.reset(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!place.folder.valid()) return errno_error(errno);
  return place;
}

Result<FilePlace> place_of_open_file(int fd, const std::string& path) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno_error(errno);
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
  Result<FilePlace> place = place_of_name(name);
  struct stat there {};
  if (place &&
      (::fstatat(place->folder.get(), place->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
       !same_file(st, there)))
    return Error{{}, "its folder cannot be found (it was moved or removed while it was opened)"};
  return place;
}

Result<FileReplacement> FileReplacement::begin(const FilePlace& place,
                                               const std::optional<FileOwner>& owner) {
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
  if (e != 0) return failure("creating a temporary file beside it", e);
  FileReplacement r(std::move(folder), place.name, std::move(temp), UniqueFd(raw));
  if (owner) {
    const bool same = ::geteuid() == owner->uid && ::getegid() == owner->gid;
    e = step([&] { return same ? 0 : err_of(::fchown(raw, owner->uid, owner->gid)); });
    if (e != 0) return failure("giving the new file the owner and group of the old one", e);
    e = step([&] { return err_of(::fchmod(raw, owner->mode)); });
    if (e != 0) return failure("giving the new file the mode of the old one", e);
  }
  return r;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temp_(std::exchange(other.temp_, std::string())),
      fd_(std::move(other.fd_)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon();
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    temp_ = std::exchange(other.temp_, std::string());
    fd_ = std::move(other.fd_);
  }
  return *this;
}

FileReplacement::~FileReplacement() { abandon(); }

void FileReplacement::abandon() {
  if (temp_.empty()) return;
  ::unlinkat(folder_.get(), temp_.c_str(), 0);
  temp_.clear();
  fd_.reset();
}

Result<void> FileReplacement::write(std::span<const uint8_t> data) {
  if (const int e = step([&] { return errno_of(write_all(fd_.get(), data)); }); e != 0)
    return failure("writing the new contents", e);
  return {};
}

Result<void> FileReplacement::write(std::string_view data) {
  return write(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

Result<void> FileReplacement::sync_and_close(bool keep_open) {
  if (const int e = step([&] { return err_of(::fsync(fd_.get())); }); e != 0)
    return failure("syncing the new contents", e);
  if (const int e = step([&] { return keep_open ? 0 : errno_of(fd_.close()); }); e != 0)
    return failure("closing the new file", e);
  return {};
}

// The new name reaches the disk when the folder is synced.
void FileReplacement::finish(UniqueFd* keep_open) {
  temp_.clear();
  if (keep_open) *keep_open = std::move(fd_);
  ::fsync(folder_.get());
}

Result<void> FileReplacement::commit(UniqueFd* keep_open) {
  Result<void> done = sync_and_close(keep_open != nullptr);
  if (done) {
    if (const int e = step([&] {
          return err_of(::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()));
        });
        e != 0)
      done = failure("renaming the new file over it", e);
  }
  if (!done) {
    abandon();
    return done;
  }
  finish(keep_open);
  return {};
}

Result<bool> FileReplacement::commit_new(UniqueFd* keep_open) {
  Result<void> done = sync_and_close(keep_open != nullptr);
  bool existed = false;
  if (done) {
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
    if (e != 0 && !existed) done = failure("giving the new file its name", e);
  }
  if (!done || existed) {
    abandon();
    if (!done) return done.error();
    return false;
  }
  ::unlinkat(folder_.get(), temp_.c_str(), 0);  // the temporary name, where the link left it
  finish(keep_open);
  return true;
}

Result<WholeFile> open_for_writing(const std::string& path) {
  // A place that cannot be found means the name leads to no file that can be written.
  auto no_place = [](Error e) {
    if (e.code == 0) e.code = ENOENT;
    return e;
  };
  for (int attempt = 0;; ++attempt) {
    WholeFile out;
    // The kernel follows the links of the name, as it does for any program.
    const UniqueFd there(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (there.valid() && ::fstat(there.get(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        // The device found, opened again through the open file itself (by name only where
        // there is no /proc), so that nothing put at the name meanwhile is opened instead.
        char proc[32];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", there.get());
        constexpr int kFlags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY;
        out.device.reset(::open(proc, kFlags));
        if (!out.device.valid() && errno == ENOENT) out.device.reset(::open(path.c_str(), kFlags));
        if (!out.device.valid()) return errno_error(errno);
        return out;
      }
      Result<FilePlace> place = place_of_open_file(there.get(), path);
      if (!place) return no_place(place.error());
      Result<FileReplacement> replacement = FileReplacement::begin(*place, owner_for(st));
      if (!replacement) return replacement.error();
      out.replacement = std::move(*replacement);
      return out;
    }
    if (errno != ENOENT) return errno_error(errno);
    Result<FilePlace> place = place_of_name(path);
    if (!place) return no_place(place.error());
    if (::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Result<FileReplacement> replacement = FileReplacement::begin(*place, std::nullopt);
      if (!replacement) return replacement.error();
      out.replacement = std::move(*replacement);
      return out;
    }
    // A link that leads nowhere yet: the kernel makes the file where it leads, if it lets this
    // user follow the link; that new file is written directly.
    out.device.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    if (!out.device.valid()) return errno_error(errno);
    // A file that another run made there meanwhile is replaced as one that was there.
    if (::fstat(out.device.get(), &st) != 0 || st.st_size == 0) return out;
    if (attempt == 2) return Error{{}, "keeps changing while it is opened", EAGAIN};
  }
}

Result<void> write_whole_file(const std::string& path, std::string_view data) {
  Result<WholeFile> file = open_for_writing(path);
  if (!file) return file.error();
  if (!file->replacement) {
    if (Result<void> written = write_all(file->device.get(), data); !written) return written;
    return file->device.close();
  }
  if (Result<void> written = file->replacement->write(data); !written) return written;
  return file->replacement->commit();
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
