/*
 * Gives the Cmos interface three forms: a plain byte vector, a store with no registers, and a
 * working copy laid over an open image file. Reads and writes touch only the vector, so with an
 * image a caller must call commit, which hands the whole vector to the image's save.
 * open_cmos_file opens the image, passes its warning on and wraps it in the third form.
 */
#include "machine/cmos.h"

#include <utility>

namespace gm::machine {
namespace {

class MemoryCmos final : public Cmos {
 public:
  explicit MemoryCmos(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  [[nodiscard]] std::size_t size() const override { return bytes_.size(); }
  uint8_t read(std::size_t reg) override {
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

class AbsentCmos final : public Cmos {
 public:
  [[nodiscard]] std::size_t size() const override { return 0; }
  uint8_t read(std::size_t) override { return 0xFF; }
  bool write(std::size_t, uint8_t) override { return false; }
};

class ImageCmos final : public Cmos {
 public:
  explicit ImageCmos(std::unique_ptr<CmosImage> image)
      : image_(std::move(image)), bytes_(image_->bytes()) {}

  [[nodiscard]] std::size_t size() const override { return bytes_.size(); }
  uint8_t read(std::size_t reg) override {
    return reg < bytes_.size() ? bytes_[reg] : uint8_t{0xFF};
  }
  bool write(std::size_t reg, uint8_t value) override {
    if (reg >= bytes_.size()) return false;
    bytes_[reg] = value;
    return true;
  }
  Result<void> commit() override {
    const std::vector<uint8_t>& saved = image_->bytes();
    // Compares contents, not writes: a register changed from 20h to 40h and back to 20h leaves the
    // file alone.
    if (bytes_ == saved) return {};
    Result<void> done = image_->save(bytes_);
    if (!done) {
      // Kept even if a later commit succeeds, so failure() can still report it.
      failure_ = done.error();
      bytes_ = saved;
    }
    return done;
  }
  [[nodiscard]] std::optional<Error> failure() const override { return failure_; }

 private:
  // Must stay declared before bytes_, whose initialiser reads through it.
  std::unique_ptr<CmosImage> image_;
  std::vector<uint8_t> bytes_;  // what reads show: the file's contents and the writes since
  std::optional<Error> failure_;
};

}  // namespace

std::unique_ptr<Cmos> make_memory_cmos() { return make_memory_cmos(default_cmos_contents()); }

std::unique_ptr<Cmos> make_memory_cmos(std::vector<uint8_t> bytes) {
  // Ten bytes become 64 with 54 zeros added; longer contents keep their size.
  if (bytes.size() < kCmosMinSize) bytes.resize(kCmosMinSize, 0);
  return std::make_unique<MemoryCmos>(std::move(bytes));
}

std::unique_ptr<Cmos> make_absent_cmos() { return std::make_unique<AbsentCmos>(); }

std::unique_ptr<Cmos> make_image_cmos(std::unique_ptr<CmosImage> image) {
  return std::make_unique<ImageCmos>(std::move(image));
}

Result<CmosOpened> open_cmos_file(const std::string& path, std::size_t create_size) {
  Result<CmosImage::Opened> opened = CmosImage::open(path, create_size);
  if (!opened) return opened.error();
  CmosOpened r;
  r.warning = std::move(opened->warning);
  const CmosImage& image = *opened->image;
  // Told before the move below, which leaves opened->image null.
  if (image.created())
    r.notice = image.path() + ": created a new CMOS image of " +
               std::to_string(image.bytes().size()) + " bytes with a valid AT setup";
  r.cmos = make_image_cmos(std::move(opened->image));
  return r;
}

}  // namespace gm::machine
