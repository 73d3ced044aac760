// CMOS: the real-time clock's configuration memory, as raw register bytes. In memory, or in an
// image file as PC emulators keep it (64 to 65536 bytes, no header), saved atomically at every
// write under an exclusive lock held for the run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gm::machine {

class Cmos {
 public:
  virtual ~Cmos() = default;
  [[nodiscard]] virtual std::size_t size() const = 0;
  // Registers beyond size() read as FFh.
  [[nodiscard]] virtual uint8_t read(std::size_t reg) const = 0;
  // Takes effect only once saved; returns false (and changes nothing) when it cannot be saved.
  virtual bool write(std::size_t reg, uint8_t value) = 0;
};

// The 64 bytes of a valid AT setup: century 19h, drive 0 type 2, drive 1 none, one 1.2 MB
// floppy, colour display, 640 KiB base memory, right checksum over 10h-2Dh in 2Eh/2Fh.
std::vector<uint8_t> default_cmos_contents();

// CMOS in memory only, starting from the default contents (or from bytes, at least 64).
std::unique_ptr<Cmos> make_memory_cmos();
std::unique_ptr<Cmos> make_memory_cmos(std::vector<uint8_t> bytes);

struct CmosOpenResult {
  std::unique_ptr<Cmos> cmos;  // null when refused
  std::string error;           // one line naming the file and why; non-empty when refused
  std::string warning;         // e.g. read-only use; the image is still usable
};
// Opens (or creates with the default contents) an image file and locks it for the run.
CmosOpenResult open_cmos_file(const std::string& path);

}  // namespace gm::machine
