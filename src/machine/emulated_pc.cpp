/*
 * Runs the core of the emulated machine: memory and ROM reads, interrupt vectors, I/O ports,
 * speaker, keys and delays, on the one State behind s_. The constructor puts ROM and CMOS in place
 * before it runs the power-on check. Writes to ports 42h, 43h and 61h lead to update_speaker,
 * which logs the tones that delay_units then lengthens. A run ends here by a RunEnd exception,
 * thrown when the keys run out, at a restart or at termination.
 */
#include "machine/emulated_pc.h"

#include <algorithm>
#include <memory>
#include <span>

#include "machine/pc_state.h"
#include "machine/run_end.h"

namespace gm::machine {
namespace {

// Wraps at 1 MiB, as with 20 address lines: FFFF:0010 gives 100000h, which becomes 0.
uint32_t linear(uint16_t seg, uint16_t off) { return ((uint32_t{seg} << 4) + off) & 0xFFFFFu; }

void blank_page(Memory& mem, uint32_t base) {
  uint8_t* const page = mem.text_page(base);
  for (int i = 0; i < kRows * kCols; ++i) {
    page[i * 2] = ' ';
    page[i * 2 + 1] = 0x07;
  }
}

}  // namespace

EmulatedPc::EmulatedPc(PcConfig config, FrontEnd& front)
    : s_(std::make_unique<State>(std::move(config), front)) {
  State& s = *s_;
  s.rom = std::move(s.config.rom_area);
  // The images are used only when no ready-made ROM area was passed. This comes before the choice
  // of CMOS because has_at_cmos is handed this machine.
  if (!s.rom) s.rom = std::make_shared<const RomArea>(s.config.system_rom, s.config.option_roms);

  s.cmos = std::move(s.config.cmos);
  if (!s.cmos)
    s.cmos = has_at_cmos(*this, s.config.machine) ? make_memory_cmos() : make_absent_cmos();

  s.mode = (s.config.video_mode == 2 || s.config.video_mode == 7) ? s.config.video_mode : 3;
  if (s.mode == 7) {
    s.cur_start = 11;
    s.cur_stop = 12;
  }
  blank_page(s.mem, kColourText);
  blank_page(s.mem, kMonoText);
  power_on();
}

EmulatedPc::~EmulatedPc() = default;

uint8_t EmulatedPc::peekb(uint16_t seg, uint16_t off) const {
  const uint32_t a = linear(seg, off);
  if (a < kRomAreaStart) return s_->mem[a];
  return a < s_->rom->filled_from() ? uint8_t{0xFF} : s_->rom->byte(a);
}

std::span<const uint8_t> EmulatedPc::rom_view(uint16_t seg, uint16_t off, std::size_t len) const {
  const uint32_t a = linear(seg, off);
  // An offset range that would wrap in its segment gets an empty span: FFF8h with 10h bytes
  // reaches 10008h, while FFF0h with 10h just fits.
  if (a < s_->rom->filled_from() || std::size_t{off} + len > 0x10000 || a + len > RomArea::kEnd)
    return {};
  return s_->rom->view(a, len);
}

void EmulatedPc::pokeb(uint16_t seg, uint16_t off, uint8_t value) {
  uint32_t a = linear(seg, off);
  if (a < kRomAreaStart) s_->mem.poke(a, value);
}

FarPtr EmulatedPc::get_vector(uint8_t number) const {
  // A vector is four bytes, offset word first: 41h has its offset at 0:0104h and its segment at
  // 0:0106h.
  uint16_t off = static_cast<uint16_t>(number * 4);
  return FarPtr{peekw(0, static_cast<uint16_t>(off + 2)), peekw(0, off)};
}

void EmulatedPc::set_vector(uint8_t number, FarPtr target) {
  uint16_t off = static_cast<uint16_t>(number * 4);
  pokew(0, off, target.off);
  pokew(0, static_cast<uint16_t>(off + 2), target.seg);
}

uint8_t EmulatedPc::inportb(uint16_t port) {
  State& s = *s_;
  switch (port) {
    case 0x71:
      return s.cmos->read(s.cmos_index);
    case 0x61:
      return s.port61;
    case 0x3DA:
      // Bit 0 flips at each read, so a loop polling for either level ends by its second read.
      s.status ^= 0x01;
      return s.status;
    default:
      return 0xFF;
  }
}

void EmulatedPc::outportb(uint16_t port, uint8_t value) {
  State& s = *s_;
  switch (port) {
    case 0x70:
      // Bit 7 is the NMI mask, not part of the index: 8Eh selects register 0Eh with the NMI
      // masked.
      s.cmos_index = value & 0x7F;
      s.nmi_masked = (value & 0x80) != 0;
      break;
    case 0x71:
      s.cmos->write(s.cmos_index, value);
      break;
    case 0x43:
      if ((value & 0xC0) == 0x80) s.latch_high_next = false;  // a control word for channel 2
      break;
    case 0x42:
      if (!s.latch_high_next) {
        s.latch_low = value;
        s.latch_high_next = true;
      } else {
        // The low byte came first, and 0 counts as 65536. A9h then 04h gives 1193, which
        // update_speaker turns into 1000 Hz.
        uint32_t d = s.latch_low | (uint32_t{value} << 8);
        s.divisor = d == 0 ? 65536 : d;
        s.latch_high_next = false;
        s.update_speaker();
      }
      break;
    case 0x61:
      s.port61 = value;
      s.update_speaker();
      break;
    default:
      break;
  }
}

void EmulatedPc::State::update_speaker() {
  int hz = (port61 & 0x03) == 0x03 ? static_cast<int>((1193181 + divisor / 2) / divisor) : 0;
  // Writing the same pitch again must not log a second tone or call the front end.
  if (hz == sounding_hz) return;
  sounding_hz = hz;
  if (hz != 0) tones.push_back(Tone{hz, 0});
  front.speaker(hz);
}

void EmulatedPc::disable() { s_->interrupts = false; }
void EmulatedPc::enable() { s_->interrupts = true; }
bool EmulatedPc::interrupts_enabled() const { return s_->interrupts; }

bool EmulatedPc::system_config(FarPtr& table) {
  if (s_->config.machine) {
    table = kMachineTable;
    return true;
  }
  constexpr FarPtr kRomTable{0xF000, 0xE6F5};
  if (peekw(kRomTable.seg, kRomTable.off) != 0x0008) return false;
  table = kRomTable;
  return true;
}

uint8_t EmulatedPc::read_key_byte() {
  std::optional<uint8_t> key = s_->front.read_key(screen());
  if (!key) throw RunEnd{EndReason::keys_ran_out, 0};
  return *key;
}

bool EmulatedPc::key_waiting() { return s_->front.key_waiting(); }

void EmulatedPc::delay_units(int units) {
  if (units <= 0) return;
  // Multiplied in 64 bits and then capped, so a long delay cannot overflow the int that pause
  // takes. The tone below gains its units even when delay_ms is 0.
  int64_t ms = int64_t{units} * std::max(0, s_->config.delay_ms);
  s_->front.pause(screen(), static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
  if (s_->sounding_hz != 0 && !s_->tones.empty()) s_->tones.back().units += units;
}

void EmulatedPc::restart() {
  s_->port61 &= static_cast<uint8_t>(~0x03);  // a reset silences the speaker
  s_->update_speaker();
  // The check and the count must come before the throw, which leaves this function for good.
  power_on();
  ++s_->restarts;
  throw RunEnd{EndReason::restart, 0};
}

void EmulatedPc::terminate(int status) { throw RunEnd{EndReason::terminated, status}; }

ScreenView EmulatedPc::screen() const {
  const State& s = *s_;
  return ScreenView{ScreenCells(s.mem.text_page(s.video_base()), kScreenBytes),
                    s.mode,
                    s.cur_row,
                    s.cur_col,
                    s.cur_start,
                    s.cur_stop};
}

const std::vector<Tone>& EmulatedPc::tones() const { return s_->tones; }
// Reads past port 70h, so the register the program has selected stays selected.
uint8_t EmulatedPc::cmos_register(uint8_t reg) { return s_->cmos->read(reg); }
Cmos& EmulatedPc::cmos() { return *s_->cmos; }
Result<void> EmulatedPc::commit_cmos() { return s_->cmos->commit(); }
const PowerOnReport& EmulatedPc::last_power_on() const { return s_->report; }
int EmulatedPc::restarts() const { return s_->restarts; }

}  // namespace gm::machine
