// Opening, locking and saving CMOS image files.
//
// The lock is a flock on the image file itself. A save renames a new file over the image, so
// the new file is locked before it takes the image's name, and the lock stays on the file that
// was opened too (another hard link of it is still this image to the user). A run that opened
// the image just before a rename and locks it afterwards finds that the name leads to another
// file now, and looks again.
#include "machine/cmos_image.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "machine/printable.h"

namespace gm::machine {
namespace {

Result<void> check_size(std::size_t size) {
  if (cmos_image_size(size)) return {};
  std::string why = "not a CMOS image: ";
  why += std::to_string(size);
  why += " bytes (a CMOS image is 64, 128, 256 or 512 bytes)";
  return Error{{}, why};
}

Result<void> lock(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
  if (errno == EWOULDBLOCK) return Error{{}, "is in use by another run of geomatch", errno};
  return errno_error(errno).within("cannot be locked");
}

// The new file of a replacement could not be locked: why, as the message tells it.
Error of_new_file(const Error& locked) {
  std::string why = "the new file ";
  why += locked.message();
  return Error{{}, why, locked.code};
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A new image, open and locked, and the place of its file.
struct Created {
  UniqueFd fd;
  FilePlace place;
};

// Creates the image at path with the default setup, locked. At a free name it is whole before
// it has the name; where the name is a link that leads nowhere yet, the kernel makes the file
// where the link leads (if it lets this user follow the link) and it is written there. Gives
// nothing when another file took the name meanwhile (or another run the file), to be opened at
// the next look.
Result<std::optional<Created>> create(const std::string& path, std::size_t size) {
  Result<FilePlace> place = place_of_name(path);
  if (!place) return place.error();
  struct stat st {};
  if (::fstatat(place->folder.get(), place->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    Result<FileReplacement> rep = FileReplacement::begin(*place, std::nullopt);
    if (!rep) return rep.error();
    if (Result<void> locked = lock(rep->fd()); !locked) return of_new_file(locked.error());
    if (Result<void> written = rep->write(default_cmos_contents(size)); !written)
      return written.error();
    UniqueFd fd;
    Result<bool> named = rep->commit_new(&fd);
    if (!named) return named.error();
    if (!*named) return std::optional<Created>();
    return std::optional<Created>(Created{std::move(fd), std::move(*place)});
  }
  if (!S_ISLNK(st.st_mode)) return std::optional<Created>();  // made meanwhile
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!fd.valid()) return errno_error(errno);
  if (!lock(fd.get())) return std::optional<Created>();  // another run's
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0)
    return std::optional<Created>();
  const std::vector<uint8_t> bytes = default_cmos_contents(size);
  if (Result<void> written = write_all(fd.get(), bytes); !written) return written.error();
  if (::fsync(fd.get()) != 0) return errno_error(errno);
  Result<FilePlace> made = place_of_open_file(fd.get(), path);
  if (!made) return made.error();
  return std::optional<Created>(Created{std::move(fd), std::move(*made)});
}

}  // namespace

bool cmos_image_size(std::size_t size) {
  return size == 64 || size == 128 || size == 256 || size == 512;
}

bool cmos_size_for_new_image(std::size_t size) { return cmos_image_size(size); }

std::vector<uint8_t> default_cmos_contents(std::size_t size) {
  std::vector<uint8_t> b(std::max(size, kCmosMinSize), 0);
  // Clock: 12:00:00 on Monday 1 January 1990, BCD, 24-hour mode.
  b[0x04] = 0x12;
  b[0x06] = 0x02;
  b[0x07] = 0x01;
  b[0x08] = 0x01;
  b[0x09] = 0x90;
  b[0x0A] = 0x26;  // 32.768 kHz time base, 1024 Hz periodic rate
  b[0x0B] = 0x02;  // 24-hour, BCD
  b[0x0D] = 0x80;  // battery good
  b[0x10] = 0x20;  // drive A: 1.2 MB, drive B: none
  b[0x12] = 0x20;  // fixed disk 0 type 2, fixed disk 1 none
  b[0x14] = 0x21;  // one floppy drive, 80-column colour display
  b[0x15] = 0x80;  // base memory 640 KiB
  b[0x16] = 0x02;
  b[0x17] = 0x80;  // extended memory 384 KiB
  b[0x18] = 0x01;
  b[0x30] = 0x80;
  b[0x31] = 0x01;
  b[0x32] = 0x19;  // century
  set_cmos_checksum(b);
  return b;
}

uint16_t cmos_sum(std::span<const uint8_t> bytes) {
  return cmos_sum([&](uint8_t reg) { return reg < bytes.size() ? bytes[reg] : uint8_t{0}; });
}

bool cmos_checksum_ok(std::span<const uint8_t> bytes) {
  return bytes.size() > kCmosSumLow &&
         cmos_sum(bytes) == ((bytes[kCmosSumHigh] << 8) | bytes[kCmosSumLow]);
}

void set_cmos_checksum(std::span<uint8_t> bytes) {
  if (bytes.size() <= kCmosSumLow) return;
  const uint16_t sum = cmos_sum(bytes);
  bytes[kCmosSumHigh] = static_cast<uint8_t>(sum >> 8);
  bytes[kCmosSumLow] = static_cast<uint8_t>(sum & 0xFF);
}

Result<CmosImage::Opened> CmosImage::open(const std::string& given, std::size_t create_size) {
  std::unique_ptr<CmosImage> image(new CmosImage());
  const std::string shown = printable(given);
  auto refuse = [&](const Error& why) { return why.within(shown); };

  struct stat st {};
  UniqueFd fd;
  std::optional<FilePlace> place;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 8) return Error{shown, "keeps being replaced while it is opened"};
    // Through the kernel's lookup of the name given, links and their protections included.
    // Non-blocking, so that a named pipe given by mistake is refused instead of waited on.
    fd.reset(::open(given.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    image->created_ = false;
    if (!fd.valid()) {
      if (errno != ENOENT) return refuse(errno_error(errno));
      Result<std::optional<Created>> made = create(given, create_size);
      if (!made) return refuse(made.error().within("cannot be created"));
      if (!*made) continue;  // another run created it first: open that one
      fd = std::move((*made)->fd);
      place = std::move((*made)->place);
      image->created_ = true;
    }
    if (::fstat(fd.get(), &st) != 0) return refuse(errno_error(errno));
    if (!S_ISREG(st.st_mode)) return Error{shown, "not a regular file"};
    if (Result<void> size = check_size(static_cast<std::size_t>(st.st_size)); !size)
      return refuse(size.error());
    if (image->created_) break;  // locked before it had its name
    if (Result<void> locked = lock(fd.get()); !locked) return refuse(locked.error());
    // The file that holds the image, where a save puts its replacement.
    Result<FilePlace> found = place_of_open_file(fd.get(), given);
    if (!found) continue;  // renamed or removed meanwhile: look again
    place = std::move(*found);
    struct stat now {};
    if (::stat(given.c_str(), &now) == 0 && same_file(now, st)) break;
  }

  // Read under the lock: what an earlier run left is what this run starts from.
  image->bytes_.resize(static_cast<std::size_t>(st.st_size));
  if (::lseek(fd.get(), 0, SEEK_SET) != 0) return refuse(errno_error(errno));
  if (Result<void> read = read_whole(fd.get(), image->bytes_); !read) return refuse(read.error());
  image->opened_ = std::move(fd);
  image->owner_ = FileOwner{st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
  image->path_ = printable(place->path);
  image->place_ = std::move(*place);

  // No other run can be saving this image now: what a stopped one left beside it can go.
  remove_stale_temporaries(image->place_);

  // Can a save succeed? The image must be writable, and a new file with its owner, group and
  // mode must be possible beside it.
  Result<void> writable;
  const UniqueFd w(::openat(image->place_.folder.get(), image->place_.name.c_str(),
                            O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
  if (!w.valid()) {
    writable = errno_error(errno);
  } else if (Result<FileReplacement> probe = FileReplacement::begin(image->place_, image->owner_);
             probe) {
    probe->abandon();
  } else {
    writable = probe.error();
  }
  image->writable_ = writable.ok();
  Opened r;
  if (!writable) {
    image->read_only_why_ = "cannot be written (";
    image->read_only_why_ += writable.error().message();
    image->read_only_why_ += ")";
    r.warning = shown + ": " + image->read_only_why_ + "; CMOS changes will not be saved";
  } else if (st.st_nlink > 1) {
    r.warning = shown + ": has " + std::to_string(st.st_nlink) +
                " names (hard links); a save gives this name a new file, and the other names "
                "keep the old contents";
  }
  r.image = std::move(image);
  return r;
}

Result<void> CmosImage::save(const std::vector<uint8_t>& bytes) {
  Result<void> saved = [&]() -> Result<void> {
    if (!writable_) return Error{{}, read_only_why_};
    if (bytes.size() != bytes_.size()) return Error{{}, "the new contents have another size"};
    Result<FileReplacement> rep = FileReplacement::begin(place_, owner_);
    if (!rep) return rep.error();
    // Locked before it takes the image's name, so that no other run can take the image between.
    if (Result<void> locked = lock(rep->fd()); !locked) return of_new_file(locked.error());
    if (Result<void> written = rep->write(bytes); !written) return written;
    UniqueFd now;
    if (Result<void> committed = rep->commit(&now); !committed) return committed;
    current_ = std::move(now);
    return {};
  }();
  if (!saved) {
    std::string why = "could not be saved (";
    why += saved.error().message();
    why += "); the file keeps its old contents";
    return Error{path_, why, saved.error().code};
  }
  bytes_ = bytes;
  return {};
}

}  // namespace gm::machine
