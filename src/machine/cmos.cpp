#include "machine/cmos.h"

#include <utility>

namespace gm::machine {
namespace {

class MemoryCmos final : public Cmos {
 public:
  explicit MemoryCmos(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  [[nodiscard]] std::size_t size() const override { return bytes_.size(); }
  [[nodiscard]] uint8_t read(std::size_t reg) const override {
    return reg < bytes_.size() ? bytes_[reg] : uint8_t{0xFF};
  }
  bool write(std::size_t reg, uint8_t value) override {
    if (reg >= bytes_.size()) return false;
    bytes_[reg] = value;
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> default_cmos_contents() {
  std::vector<uint8_t> b(64, 0);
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
  unsigned sum = 0;
  for (std::size_t reg = 0x10; reg <= 0x2D; ++reg) sum += b[reg];
  b[0x2E] = static_cast<uint8_t>((sum >> 8) & 0xFF);
  b[0x2F] = static_cast<uint8_t>(sum & 0xFF);
  return b;
}

std::unique_ptr<Cmos> make_memory_cmos() { return make_memory_cmos(default_cmos_contents()); }

std::unique_ptr<Cmos> make_memory_cmos(std::vector<uint8_t> bytes) {
  if (bytes.size() < 64) bytes.resize(64, 0);
  return std::make_unique<MemoryCmos>(std::move(bytes));
}

}  // namespace gm::machine
