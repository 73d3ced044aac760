// Replacing a file as one step: the new contents are written beside it under a temporary name
// of our own, synced and renamed over it, so that the file holds its old or its complete new
// contents at every moment, whenever the run stops and whatever fails. The file is found as the
// kernel finds the name the user gave (so that the system's protections of links apply), and
// the replacement is made in the folder that holds the file itself.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/fd.h"
#include "machine/result.h"

namespace gm::machine {

// Who owns a file and its permission bits, kept when the file is replaced.
struct FileOwner {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;  // permission bits only
};

// Where a file lies: the folder that holds it (open) and its name there. A replacement is made
// in that folder, by name relative to it, so that nothing changes where it goes meanwhile.
struct FilePlace {
  UniqueFd folder;
  std::string name;
  std::string path;  // the folder's path and the name, for messages
};

// The folder of path (by the kernel's own lookup, links of the folders followed) and path's
// last name: the place of a file that is there or is to be made. The caller names the file in
// a failure.
Result<FilePlace> place_of_name(const std::string& path);
// The place of the open file fd, which the kernel found by path: its folder and name as the
// kernel names them for the open file (/proc/self/fd), never by reading links. Checks that the
// name in that folder is this file.
Result<FilePlace> place_of_open_file(int fd, const std::string& path);

class FileReplacement {
 public:
  // Begins a new version of the file at place (its name may be free). It gets owner's owner,
  // group and mode; without owner (a new file) mode 0666 as the umask allows. A failure's step
  // is the one that failed ("creating a temporary file beside it"), with its errno value.
  static Result<FileReplacement> begin(const FilePlace& place,
                                       const std::optional<FileOwner>& owner);
  ~FileReplacement();  // removes the temporary file unless committed
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  [[nodiscard]] int fd() const { return fd_.get(); }
  // Appends to the new contents. A failure's step is "writing the new contents".
  Result<void> write(std::span<const uint8_t> data);
  Result<void> write(std::string_view data);
  // Syncs the new contents and renames them over the name. When that fails, the file is
  // untouched and the temporary file is gone. On success the descriptor, open on the new file,
  // passes to the caller.
  Result<void> commit(UniqueFd* keep_open = nullptr);
  // The same for a file that is not there yet: puts the new file at the name only when nothing
  // (no file, no link) has taken the name meanwhile. Gives true when the file has the name,
  // false when something else took it (the temporary file is gone then too).
  Result<bool> commit_new(UniqueFd* keep_open);
  // Gives up: the file is untouched and the temporary file is gone.
  void abandon();

 private:
  Result<void> sync_and_close(bool keep_open);
  void finish(UniqueFd* keep_open);
  FileReplacement(UniqueFd folder, std::string name, std::string temp, UniqueFd fd)
      : folder_(std::move(folder)),
        name_(std::move(name)),
        temp_(std::move(temp)),
        fd_(std::move(fd)) {}
  UniqueFd folder_;
  std::string name_, temp_;  // names in folder_
  UniqueFd fd_;
};

// Where a file opened to be written whole goes: a replacement of it, or a device written
// directly.
struct WholeFile {
  std::optional<FileReplacement> replacement;
  UniqueFd device;
};

// Opens path to be written whole, as listings and screen dumps are: a regular file there, or a
// free name, gets a replacement (keeping the file's mode, and its owner and group where this
// user may give them); a device or pipe, or the new file a dangling link leads to, is written
// directly. Links are followed by the kernel, with its protections. A failure has the errno
// value (ENOENT where the name leads to no file that can be written); the caller names the file.
Result<WholeFile> open_for_writing(const std::string& path);

// Writes data as the whole new contents of path (as open_for_writing takes it): a file that
// was there holds its old contents or all of data. The caller names the file in a failure.
Result<void> write_whole_file(const std::string& path, std::string_view data);

// Removes what replacements of the file at place left behind when a run was stopped before it
// could tidy up: regular files beside it whose names follow our pattern for temporary files,
// nothing else. The caller makes sure no other run is replacing it.
void remove_stale_temporaries(const FilePlace& place);

// For tests: the n-th fallible step of replacing files from now on (creating the temporary
// file, setting its owner or mode, writing, syncing, closing, renaming it) fails with errno
// value err, as a full disk or a failing device would make it; n = 0 disarms it.
void inject_replace_fault(int n, int err);

}  // namespace gm::machine
