// A CMOS image file as PC emulators and real machines keep it: the raw register bytes, 64,
// 128, 256 or 512 of them, no header; a file of any other size is no CMOS image and is refused.
// While a CmosImage is open it holds an exclusive lock on the image itself (the file, whatever name
// it was reached by), so a second run on the same image is refused; every save replaces the file as
// one step, keeping its owner, group, mode and size.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/cmos_sum.h"
#include "machine/fd.h"
#include "machine/file_replace.h"
#include "machine/result.h"

namespace gm::machine {

inline constexpr std::size_t kCmosMinSize = 64;
inline constexpr std::size_t kCmosDefaultSize = 128;  // PCem, Bochs, most 86Box AT machines
// The sizes of a CMOS image: 64, 128, 256 or 512 bytes, those the emulators read and write.
bool cmos_image_size(std::size_t size);
// Sizes a new image can be given: the same.
bool cmos_size_for_new_image(std::size_t size);

// A valid AT setup of size bytes (at least 64): century 19h, drive 0 type 2, drive 1 none,
// one 1.2 MB floppy, colour display, 640 KiB base memory, right checksum in 2Eh/2Fh.
std::vector<uint8_t> default_cmos_contents(std::size_t size = 64);

class CmosImage {
 public:
  struct Opened {
    std::unique_ptr<CmosImage> image;
    std::string warning;  // "PATH: why it is used read-only", when it is
  };
  // Opens and locks the image at path (symbolic links followed by the kernel, with its
  // protections), or creates it with the default setup of create_size bytes when there is none.
  // A refusal's step is the path (printable).
  static Result<Opened> open(const std::string& path, std::size_t create_size = kCmosDefaultSize);

  // The image file itself, as the kernel names it (printable).
  [[nodiscard]] const std::string& path() const { return path_; }
  // The contents, as read at the open or written by the last save.
  [[nodiscard]] const std::vector<uint8_t>& bytes() const { return bytes_; }
  [[nodiscard]] bool created() const { return created_; }
  [[nodiscard]] bool writable() const { return writable_; }
  // Replaces the file with bytes, which keep its size. When the image cannot be saved ("PATH:
  // could not be saved (why); ..."), the file and bytes() keep the old contents.
  Result<void> save(const std::vector<uint8_t>& bytes);

 private:
  CmosImage() = default;
  std::string path_;
  FilePlace place_;  // the folder that holds the image, and its name there
  std::vector<uint8_t> bytes_;
  FileOwner owner_;
  bool created_ = false;
  bool writable_ = false;
  std::string read_only_why_;
  // The lock lies on the file as it was opened (so its other hard links stay refused) and on
  // the file that holds the image now.
  UniqueFd opened_;
  UniqueFd current_;
};

}  // namespace gm::machine
