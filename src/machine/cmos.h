// CMOS: the real-time clock's configuration memory behind ports 70h/71h, as raw register
// bytes. In memory, or kept in an image file (see cmos_image.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/cmos_image.h"

namespace gm::machine {

class Cmos {
 public:
  virtual ~Cmos() = default;
  [[nodiscard]] virtual std::size_t size() const = 0;
  // Registers beyond size() read as FFh. A read shows only what is saved: writes not saved
  // yet are saved first, and writes that could not be saved are gone.
  virtual uint8_t read(std::size_t reg) = 0;
  // Returns false (and changes nothing) for a register that is not there.
  virtual bool write(std::size_t reg, uint8_t value) = 0;
  // Saves the writes not saved yet. Returns false when they could not be saved.
  virtual bool flush() { return true; }
  // Why the last save that failed did, one line; empty while none has failed.
  [[nodiscard]] virtual std::string failure() const { return {}; }
};

// CMOS in memory only, starting from the default contents (or from bytes, at least 64).
std::unique_ptr<Cmos> make_memory_cmos();
std::unique_ptr<Cmos> make_memory_cmos(std::vector<uint8_t> bytes);

// The CMOS of a machine that has none: no registers; reads give FFh, writes are lost.
std::unique_ptr<Cmos> make_absent_cmos();

// CMOS kept in an open image file. Writes are held in memory and saved together at the next
// read (or flush), so that an installation (its type registers, then reading them back)
// reaches the file as one replacement. When the writes change registers 10h-2Dh and leave
// the checksum registers 2Eh/2Fh as they were, the image is saved with its checksum brought up to
// date (the sum the program stores after a read-back that matches), so the file never holds new
// types under an old checksum. A save that fails puts the file's contents back in memory, so that
// the read-back shows the failure.
std::unique_ptr<Cmos> make_image_cmos(std::unique_ptr<CmosImage> image);

struct CmosOpenResult {
  std::unique_ptr<Cmos> cmos;  // null when refused
  std::string error;           // one line naming the file and why; non-empty when refused
  std::string warning;         // e.g. read-only use; the image is still usable
  std::string notice;          // e.g. that the image was created, and its size
};
// Opens (or creates, with create_size bytes of the default setup) an image file and locks it
// for the run.
CmosOpenResult open_cmos_file(const std::string& path, std::size_t create_size = kCmosDefaultSize);

}  // namespace gm::machine
