// ROM images read from files: checked, then shaped the way the machine maps them.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "machine/fd.h"
#include "machine/printable.h"
#include "machine/rom.h"

namespace gm::machine {
namespace {

constexpr std::size_t kMaxImage = 1024 * 1024;
constexpr std::size_t kMaxSystemRom = kSystemRomWindow;

Error refused(const std::string& path, const std::string& reason) {
  return Error{printable(path), reason};
}

// Reads a whole image; refuses a missing, unreadable, empty or oversized file.
RomLoad read_image(const std::string& path, std::vector<uint8_t> buffer = {}) {
  // Non-blocking, so that a named pipe given by mistake is refused instead of waited on.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return errno_error(errno).within(printable(path));
  if (!S_ISREG(st.st_mode)) return refused(path, "not a regular file");
  if (st.st_size == 0) return refused(path, "empty file");
  if (static_cast<std::size_t>(st.st_size) > kMaxImage) {
    std::string why = "too large for a ROM image (";
    why += std::to_string(st.st_size);
    why += " bytes, at most 1 MiB)";
    return refused(path, why);
  }
  // Resized, not assigned: a buffer of the same size is not filled first.
  std::vector<uint8_t> image = std::move(buffer);
  image.resize(static_cast<std::size_t>(st.st_size));
  if (Result<void> read = read_whole(fd.get(), image); !read)
    return read.error().within(printable(path));
  return image;
}

}  // namespace

void keep_last_system_rom(std::vector<uint8_t>& image) {
  if (image.size() > kMaxSystemRom)
    image.erase(image.begin(), image.end() - static_cast<std::ptrdiff_t>(kMaxSystemRom));
}

RomLoad load_rom(const std::string& path, std::vector<uint8_t> buffer) {
  RomLoad r = read_image(path, std::move(buffer));
  if (r) keep_last_system_rom(*r);
  return r;
}

RomLoad load_rom_pair(const std::string& even, const std::string& odd) {
  RomLoad e = read_image(even);
  if (!e) return e;
  RomLoad o = read_image(odd);
  if (!o) return o;
  if (e->size() != o->size()) {
    std::string both = printable(even);
    both += " and ";
    both += printable(odd);
    std::string why = "the two halves differ in size (";
    why += std::to_string(e->size());
    why += " and ";
    why += std::to_string(o->size());
    why += " bytes)";
    return Error{both, why};
  }
  std::vector<uint8_t> image = interleave(*e, *o);
  keep_last_system_rom(image);
  return image;
}

std::vector<uint8_t> interleave(std::span<const uint8_t> even, std::span<const uint8_t> odd) {
  std::vector<uint8_t> image(even.size() * 2);
  for (std::size_t i = 0; i < even.size(); ++i) {
    image[2 * i] = even[i];
    image[2 * i + 1] = odd[i];
  }
  return image;
}

std::string not_a_system_bios(std::span<const uint8_t> image) {
  // F000:FFF0 and F000:FFF5 are 16 and 11 bytes before the end of the mapped image.
  if (image.size() < 16) return "too small for a system BIOS";
  const uint8_t jump = image[image.size() - 16];
  if (jump != 0xEA && jump != 0xE9 && jump != 0xEB) return "no jump at the reset entry F000:FFF0";
  // The date's third character is a '/', by the same rule as the system check's.
  if (image[image.size() - 11 + 2] != '/') return "no BIOS date at F000:FFF5";
  return {};
}

bool halves_look_swapped(std::span<const uint8_t> image) {
  if (image.size() < 16 || image.size() % 2 != 0 || not_a_system_bios(image).empty()) return false;
  // The last 16 bytes are whole pairs of an even and an odd byte: swapping each pair gives the
  // end of the image interleaved the other way round.
  uint8_t end[16];
  for (std::size_t i = 0; i < 16; i += 2) {
    end[i] = image[image.size() - 16 + i + 1];
    end[i + 1] = image[image.size() - 16 + i];
  }
  return not_a_system_bios(end).empty();
}

RomLoad load_option_rom(const std::string& path, uint16_t seg) {
  if (seg < 0xC000 || seg > 0xEFFF) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "segment %04X is outside C000-EFFF", unsigned{seg});
    return refused(path, buf);
  }
  RomLoad r = read_image(path);
  if (!r) return r;
  std::size_t base = std::size_t{seg} << 4;
  if (base + r->size() > kMaxImage) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%zu bytes at segment %04X do not fit below 1 MiB", r->size(),
                  unsigned{seg});
    return refused(path, buf);
  }
  return r;
}

}  // namespace gm::machine
