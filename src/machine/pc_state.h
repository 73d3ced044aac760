// The inside of EmulatedPc, shared by the files that implement its services.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "machine/emulated_pc.h"
#include "machine/fd.h"
#include "machine/file_replace.h"
#include "machine/rom_area.h"
#include "machine/text_screen.h"

namespace gm::machine {

// Physical addresses the emulated BIOS uses.
inline constexpr uint32_t kRomAreaStart = RomArea::kStart;  // adapter and system ROMs
inline constexpr uint32_t kColourText = 0xB8000;
inline constexpr uint32_t kMonoText = 0xB0000;
// The BIOS's own RAM at the top of conventional memory (where an AT BIOS keeps its extended
// data area): a zeroed parameter block for drives without a table entry, and the
// configuration table answered for --machine.
inline constexpr FarPtr kNoDriveBlock{0x9FC0, 0x0000};
inline constexpr FarPtr kMachineTable{0x9FC0, 0x0010};
// Where a BIOS with a user-definable type (AMI's) builds that type's parameter blocks for
// drive 0 and drive 1: low memory above the vectors the BIOS owns.
inline constexpr FarPtr kUserTypeBlock[2] = {{0x0030, 0x0000}, {0x0030, 0x0010}};

// Whether a machine of this class has AT CMOS: not the PC, XT, PCjr and Convertible classes,
// told by kind (--machine) or else by the model byte of the ROM.
bool has_at_cmos(const EmulatedPc& pc, std::optional<MachineKind> kind);

// The RAM below the ROM area (machine/rom_area.h holds the ROM), in pages made zeroed when
// first written; RAM never written reads 0. A machine writes only a few pages (the vectors,
// the BIOS data, the text pages), so a new machine costs a few small allocations, not a whole
// zeroed RAM.
class Memory {
 public:
  uint8_t operator[](uint32_t a) const {
    const uint8_t* const page = pages_[a >> kPageBits].get();
    return page ? page[a & kPageMask] : uint8_t{0};
  }
  void poke(uint32_t a, uint8_t value) { page(a)[a & kPageMask] = value; }
  // The text page at a (a page's start), which the machine writes whole as it is built.
  [[nodiscard]] uint8_t* text_page(uint32_t a) { return page(a); }
  [[nodiscard]] const uint8_t* text_page(uint32_t a) const { return pages_[a >> kPageBits].get(); }

 private:
  static constexpr uint32_t kPageBits = 12, kPageMask = (1u << kPageBits) - 1;
  static_assert(kScreenBytes <= kPageMask + 1 && (kColourText & kPageMask) == 0 &&
                (kMonoText & kPageMask) == 0);
  uint8_t* page(uint32_t a) {
    std::unique_ptr<uint8_t[]>& p = pages_[a >> kPageBits];
    if (!p) p = std::make_unique<uint8_t[]>(kPageMask + 1);  // zeroed
    return p.get();
  }
  std::unique_ptr<uint8_t[]> pages_[kRomAreaStart >> kPageBits];
};

// A text file the program writes. A regular file (new or there already) is written as a
// replacement that takes its place at the close, so that a listing that cannot be written
// whole leaves the old file as it was; a device or pipe named as the file is written directly.
struct OpenFile {
  std::optional<FileReplacement> replacement;
  UniqueFd device;
  bool failed = false;  // a write failed; close reports it too
  [[nodiscard]] bool open() const { return replacement.has_value() || device.valid(); }
};

struct EmulatedPc::State {
  State(PcConfig c, FrontEnd& f) : config(std::move(c)), front(f) {}

  PcConfig config;
  FrontEnd& front;
  Memory mem;
  std::shared_ptr<const RomArea> rom;
  std::unique_ptr<Cmos> cmos;
  uint8_t cmos_index = 0;
  bool nmi_masked = false;
  bool interrupts = true;

  // Video BIOS, page 0.
  uint8_t mode = 3;
  uint8_t cur_row = 0;
  uint8_t cur_col = 0;
  uint8_t cur_start = 6;
  uint8_t cur_stop = 7;
  uint8_t con_attr = 0x07;
  uint8_t status = 0;  // 3DAh: bit 0 toggles on every read

  // Timer channel 2 and the speaker gate.
  uint8_t port61 = 0;
  uint8_t latch_low = 0;
  bool latch_high_next = false;
  uint32_t divisor = 65536;
  int sounding_hz = 0;
  std::vector<Tone> tones;

  // DOS devices and files.
  UniqueFd printer;
  std::vector<OpenFile> files;
  int last_errno = 0;

  PowerOnReport report;
  int restarts = 0;

  [[nodiscard]] uint32_t video_base() const { return mode == 7 ? kMonoText : kColourText; }
  uint8_t& cell(int row, int col, int plane) {
    return mem.text_page(video_base())[cell_offset(col, row) + plane];
  }
  void update_speaker();
  // Scrolls the rectangle up (down = false) or down by lines; 0 lines blanks it.
  void scroll(bool down, int lines, uint8_t attr, int top, int left, int bottom, int right);
  // A line feed at the cursor: next row, or scroll the screen up at the bottom.
  void line_feed(uint8_t fill_attr);
  void teletype(char ch);
};

}  // namespace gm::machine
