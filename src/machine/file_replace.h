// Replacing a file as one step: the new contents are written beside it under a temporary name
// of our own, synced and renamed over it, so that the file holds its old or its complete new
// contents at every moment, whenever the run stops and whatever fails.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/fd.h"

namespace gm::machine {

// Who owns a file and its permission bits, kept when the file is replaced.
struct FileOwner {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;  // permission bits only
};

class FileReplacement {
 public:
  // Begins a new version of path. It gets owner's owner, group and mode; without owner (a new
  // file) mode 0666 as the umask allows. Returns why it cannot begin in error, and the errno
  // value in code when asked.
  static std::optional<FileReplacement> begin(const std::string& path,
                                              const std::optional<FileOwner>& owner,
                                              std::string& error, int* code = nullptr);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  [[nodiscard]] int fd() const { return fd_.get(); }
  // Appends to the new contents. Returns an empty string or why it failed.
  std::string write(std::span<const uint8_t> data);
  std::string write(std::string_view data);
  // Syncs the new contents and renames them over path. Returns an empty string, or why it
  // failed; then path is untouched and the temporary file is gone. On success the descriptor,
  // open on the new file, passes to the caller.
  std::string commit(UniqueFd* keep_open = nullptr);
  // The same for a file that is not there yet: puts the new file at path only when no other
  // file has taken the name meanwhile. When one has, returns an empty string with existed set.
  std::string commit_new(UniqueFd* keep_open, bool& existed);
  // Gives up: path is untouched and the temporary file is gone.
  void abandon();
  // The errno value of the last write or commit that failed.
  [[nodiscard]] int error_code() const { return error_code_; }

 private:
  std::string sync_and_close(bool keep_open);
  void finish(UniqueFd* keep_open);
  FileReplacement(std::string path, std::string temp, UniqueFd fd)
      : path_(std::move(path)), temp_(std::move(temp)), fd_(std::move(fd)) {}
  std::string failed(const char* what, int e);
  std::string path_, temp_;
  UniqueFd fd_;
  int error_code_ = 0;
};

// The file a name leads to through symbolic links (a dangling link: where it leads), so that
// a replacement puts the new file there and keeps the link.
std::string follow_links(const std::string& path);

// Removes what replacements of path left behind when a run was stopped before it could tidy
// up: regular files beside path whose names follow our pattern for temporary files, nothing
// else. The caller makes sure no other run is replacing path.
void remove_stale_temporaries(const std::string& path);

// For tests: the n-th fallible step of replacing files from now on (creating the temporary
// file, setting its owner or mode, writing, syncing, closing, renaming it) fails with errno
// value err, as a full disk or a failing device would make it; n = 0 disarms it.
void inject_replace_fault(int n, int err);

}  // namespace gm::machine
