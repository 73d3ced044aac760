// What the readers of the disk-image formats share: the open file, byte order, reads that
// say when the file is shorter, and the answer each reader gives (not its format, a refusal
// with the reason, or a geometry checked against the data the image holds).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/disk_image.h"

namespace gm::commands::disk_formats {

constexpr uint64_t kSector = 512;

struct ImageFile {
  std::string path;
  int fd = -1;
  uint64_t size = 0;
  std::vector<uint8_t> head;  // the first 512 bytes, or the whole of a shorter file
};

uint64_t le(const uint8_t* p, int n);
uint64_t be(const uint8_t* p, int n);

// Reads len bytes at offset; false when the file is shorter.
bool read_at(int fd, uint64_t offset, std::vector<uint8_t>& buf, std::size_t len);

// Whether [offset, offset + len) lies inside a file of size bytes, without overflow.
constexpr bool inside(uint64_t offset, uint64_t len, uint64_t size) {
  return offset <= size && len <= size - offset;
}

struct Found {
  DiskImageResult r;
  bool recognised = false;
};

Found refuse(const std::string& format, const std::string& why);

// The geometry fields of a header, checked against the data the image holds.
Found checked(const std::string& format, uint64_t cyls, uint64_t heads, uint64_t spt,
              uint64_t data_bytes);

// Each reader answers Found{} (recognised false) for a file that is not of its format.
Found vhd(const ImageFile& f);
Found chd(const ImageFile& f);
Found vmdk(const ImageFile& f);
Found vdi(const ImageFile& f);

}  // namespace gm::commands::disk_formats
