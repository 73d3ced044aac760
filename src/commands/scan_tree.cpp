#include "commands/scan_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "machine/fd.h"

namespace gm::commands {
namespace {

using machine::UniqueFd;

constexpr off_t kMaxImage = 1024 * 1024;

std::string why(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// An entry of a folder: its name, and whether it is a folder to walk or a file to scan.
struct Entry {
  std::string name;
  bool folder = false;
};

// The entries of dir that are folders or regular files, by symbolic links too, but no linked
// folders; an entry that is gone before its kind is known is left out. In errno the error that
// ended the reading, if any.
std::vector<Entry> read_folder(DIR* dir) {
  const int at = ::dirfd(dir);
  std::vector<Entry> entries;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = e->d_type;
    struct stat st {};
    if (type == DT_UNKNOWN && ::fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISDIR(st.st_mode)   ? DT_DIR
             : S_ISLNK(st.st_mode) ? DT_LNK
             : S_ISREG(st.st_mode) ? DT_REG
                                   : DT_UNKNOWN;
    if (type == DT_LNK)  // what the link names
      type = ::fstatat(at, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    if (type == DT_DIR || type == DT_REG) entries.push_back({std::string(name), type == DT_DIR});
    errno = 0;
  }
  return entries;
}

// The folder as a path names it: without separators at its end.
std::size_t folder_length(const std::string& path) {
  std::size_t n = path.size();
  while (n > 1 && path[n - 1] == '/') --n;
  return n;
}

void skip(std::vector<ScanFile>& found, const std::string& path, std::string reason) {
  found.push_back({path, 0, 0, std::move(reason)});
}

// Adds the files of the folder open as fd, whose path is path, and of its subfolders, each
// opened in its parent.
void walk(UniqueFd fd, const std::string& path, std::vector<ScanFile>& found) {
  DIR* const dir = ::fdopendir(fd.get());
  if (dir == nullptr) return skip(found, path, why("the folder could not be read", errno));
  fd.release();
  const std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, ::closedir);
  std::vector<Entry> entries = read_folder(dir);
  if (errno != 0) skip(found, path, why("the folder could not be read whole", errno));
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  const std::string prefix = path.back() == '/' ? path : path + "/";
  const std::size_t folder_len = folder_length(path);
  for (Entry& e : entries) {
    std::string entry = prefix + e.name;
    if (!e.folder) {
      found.push_back({std::move(entry), folder_len, prefix.size(), {}});
      continue;
    }
    UniqueFd child(
        ::openat(::dirfd(dir), e.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child.valid()) {
      walk(std::move(child), entry, found);
    } else if (errno == ENOTDIR || errno == ELOOP) {
      skip(found, entry, "no longer a folder");
    } else {
      skip(found, entry, why("the folder could not be opened", errno));
    }
  }
}

// Opens path as open() does, also when it is longer than the system takes at once: then folder
// by folder, each opened in the one before.
int open_path(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags);
  if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  UniqueFd at(::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::size_t from = 0;
  for (std::size_t to = 0; at.valid() && (to = path.find('/', from)) != std::string::npos;
       from = to + 1) {
    if (to > from)
      at = UniqueFd(::openat(at.get(), path.substr(from, to - from).c_str(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  return at.valid() ? ::openat(at.get(), path.c_str() + from, flags) : -1;
}

}  // namespace

std::string collect(const std::string& arg, std::vector<ScanFile>& found) {
  struct stat st {};
  if (::stat(arg.c_str(), &st) != 0) return arg + ": no such file or folder";
  if (!S_ISDIR(st.st_mode)) {
    const std::filesystem::path p(arg);
    found.push_back(
        {arg, p.parent_path().native().size(), arg.size() - p.filename().native().size(), {}});
    return {};
  }
  UniqueFd fd(::open(arg.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    skip(found, arg, why("the folder could not be opened", errno));
    return {};
  }
  walk(std::move(fd), arg, found);
  return {};
}

std::string read_scan_file(const std::string& path, std::vector<uint8_t>& bytes) {
  // Non-blocking, so that a named pipe put in a file's place is refused instead of waited on.
  const UniqueFd fd(open_path(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return why("could not be read", errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (st.st_size == 0) return "empty file";
  if (st.st_size > kMaxImage)
    return "too large for a ROM image (" + std::to_string(st.st_size) + " bytes, at most 1 MiB)";
  bytes.resize(static_cast<std::size_t>(st.st_size));
  if (const auto read = machine::read_whole(fd.get(), bytes); !read) {
    std::string why = "could not be read: ";
    why += read.error().message();
    return why;
  }
  return {};
}

}  // namespace gm::commands
