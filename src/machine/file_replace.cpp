#include "machine/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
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

// Opens a new file path + kTempMark + six letters or digits, created here and now with mode;
// returns -1 with errno set when none can be made.
int create_temporary(const std::string& path, mode_t mode, std::string& temp) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 rng(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path + std::string(kTempMark);
    for (std::size_t i = 0; i < kTempTail; ++i) temp.push_back(kChars[rng() % (sizeof kChars - 1)]);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void inject_replace_fault(int n, int err) {
  g_fault_step = n;
  g_fault_errno = err;
}

std::optional<FileReplacement> FileReplacement::begin(const std::string& path,
                                                      const std::optional<FileOwner>& owner,
                                                      std::string& error, int* code) {
  std::string temp;
  int raw = -1;
  int e = step([&] {
    // Only its owner may open the file until it has the mode of the file it replaces; a new
    // file gets 0666 as the umask allows.
    raw = create_temporary(path, owner ? 0600 : 0666, temp);
    return raw < 0 ? errno : 0;
  });
  auto fail = [&](const char* what) {
    error = why_failed(what, e);
    if (code) *code = e;
    return std::nullopt;
  };
  if (e != 0) return fail("creating a temporary file beside it");
  FileReplacement r(path, std::move(temp), UniqueFd(raw));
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
    : path_(std::move(other.path_)),
      temp_(std::exchange(other.temp_, std::string())),
      fd_(std::move(other.fd_)),
      error_code_(other.error_code_) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    abandon();
    path_ = std::move(other.path_);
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
  ::unlink(temp_.c_str());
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
  const UniqueFd dir(::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

std::string FileReplacement::commit(UniqueFd* keep_open) {
  std::string why = sync_and_close(keep_open != nullptr);
  if (why.empty()) {
    if (const int e = step([&] { return err_of(::rename(temp_.c_str(), path_.c_str())); }); e != 0)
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
      const int linked = err_of(::link(temp_.c_str(), path_.c_str()));
      if (linked != EPERM && linked != EOPNOTSUPP && linked != EMLINK && linked != ENOSYS)
        return linked;
      struct stat st {};
      if (::lstat(path_.c_str(), &st) == 0) return EEXIST;
      return err_of(::rename(temp_.c_str(), path_.c_str()));
    });
    existed = e == EEXIST;
    if (e != 0 && !existed) why = failed("giving the new file its name", e);
  }
  if (!why.empty() || existed) {
    abandon();
    return why;
  }
  ::unlink(temp_.c_str());  // the temporary name, where the link left it
  finish(keep_open);
  return {};
}

std::string follow_links(const std::string& given) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_symlink(given, ec)) return given;
  fs::path target = fs::read_symlink(given, ec);
  if (ec) return given;
  if (target.is_relative()) target = fs::path(given).parent_path() / target;
  const fs::path resolved = fs::weakly_canonical(target, ec);
  return ec ? given : resolved.string();
}

void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::string prefix = name_of(path) + std::string(kTempMark);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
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
