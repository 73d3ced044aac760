// CMOS: the real-time clock's configuration memory behind ports 70h/71h, as raw register
// bytes. In memory, or kept in an image file (see cmos_image.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/cmos_image.h"

namespace gm::machine {

class Cmos {
 public:
  virtual ~Cmos() = default;
  [[nodiscard]] virtual std::size_t size() const = 0;
  // Registers beyond size() read as FFh; the others as last written.
  virtual uint8_t read(std::size_t reg) = 0;
  // Returns false (and changes nothing) for a register that is not there.
  virtual bool write(std::size_t reg, uint8_t value) = 0;
  // Keeps the writes made since the last commit where this CMOS is kept. When they cannot be
  // kept, the registers are as they were last kept.
  virtual Result<void> commit() { return {}; }
  // The last commit that failed, for the end of the run; none while none has failed.
  [[nodiscard]] virtual std::optional<Error> failure() const { return std::nullopt; }
};

// CMOS in memory only, starting from the default contents (or from bytes, at least 64).
std::unique_ptr<Cmos> make_memory_cmos();
std::unique_ptr<Cmos> make_memory_cmos(std::vector<uint8_t> bytes);

// The CMOS of a machine that has none: no registers; reads give FFh, writes are lost.
std::unique_ptr<Cmos> make_absent_cmos();

// CMOS kept in an open image file. Writes are held in memory, where reads see them, until a
// commit replaces the file with the registers as they are, in one step: an installation (its
// type registers, the read-back, the checksum the program stores) reaches the file whole, and
// writes that are never committed never reach it. A commit that fails puts the file's
// contents back in memory, so that reads show what the file holds.
std::unique_ptr<Cmos> make_image_cmos(std::unique_ptr<CmosImage> image);

struct CmosOpened {
  std::unique_ptr<Cmos> cmos;
  std::string warning;  // e.g. read-only use; the image is still usable
  std::string notice;   // e.g. that the image was created, and its size
};
// Opens (or creates, with create_size bytes of the default setup) an image file and locks it
// for the run. A refusal's step is the path (printable).
Result<CmosOpened> open_cmos_file(const std::string& path,
                                  std::size_t create_size = kCmosDefaultSize);

}  // namespace gm::machine
