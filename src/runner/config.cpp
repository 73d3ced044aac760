// Building a machine's config from the options: the ROM images and the CMOS image they name.
#include "runner/config.h"

#include <algorithm>
#include <cstdio>

#include "biostable/biostable.h"
#include "machine/cmos.h"
#include "machine/printable.h"
#include "machine/rom.h"

namespace gm::runner {
namespace {

// A failure of a step for an option, told as the line that names the option first.
machine::Error for_option(std::string_view option, const machine::Error& e) {
  std::string line(option);
  line += " ";
  line += e.message();
  // The step is left empty because line already holds the option and e's whole message; only the
  // code is carried over as it is.
  return machine::Error{{}, std::move(line), e.code};
}

}  // namespace

// Works through the system ROM, the adapter ROMs and the CMOS image, returning at the first
// refusal, so the caller gets a complete config or an error.
machine::Result<BuiltConfig> build_config(const cli::PcOptions& o, const cli::CmosOptions& image) {
  BuiltConfig out;
  machine::PcConfig& c = out.config;
  // --rom wins when both forms are given. With neither, system_rom stays empty and the BIOS check
  // below is skipped.
  if (!o.rom.empty()) {
    auto r = machine::load_rom(o.rom);
    if (!r) return for_option("--rom", r.error());
    c.system_rom = std::move(*r);
  } else if (!o.rom_even.empty()) {
    auto r = machine::load_rom_pair(o.rom_even, o.rom_odd);
    if (!r) return for_option("--rom-pair", r.error());
    // Swapped halves are refused here, while an image that merely fails not_a_system_bios is still
    // used and only adds a warning.
    if (machine::halves_look_swapped(*r)) {
      const std::string even = machine::printable(o.rom_even), odd = machine::printable(o.rom_odd);
      return machine::Error{
          "--rom-pair " + even + " " + odd,
          "the halves look swapped: try --rom-pair ODD EVEN (--rom-pair " + odd + " " + even + ")"};
    }
    c.system_rom = std::move(*r);
  }
  if (!c.system_rom.empty()) {
    if (const std::string why = machine::not_a_system_bios(c.system_rom); !why.empty()) {
      const std::string given = o.rom.empty() ? "--rom-pair " + machine::printable(o.rom_even) +
                                                    " " + machine::printable(o.rom_odd)
                                              : "--rom " + machine::printable(o.rom);
      out.rom_warnings.push_back(given + ": does not look like a system BIOS (" + why + ")");
    }
  }
  // The system ROM ends at FFFFFh and takes at least segment F000; an adapter ROM must end
  // below it, or it would cover the BIOS the program reads.
  const std::size_t system_size = std::max<std::size_t>(
      std::min<std::size_t>(c.system_rom.size(), machine::kSystemRomWindow), 0x10000);
  // An empty or 32 KiB image still counts as 0x10000 bytes, so the start is F0000h; only an image
  // above 64 KiB can lower it.
  const std::size_t system_start = 0x100000 - system_size;
  for (const auto& arg : o.option_roms) {
    auto r = machine::load_option_rom(arg.path, arg.segment);
    if (!r) return for_option("--option-rom", r.error());
    // The segment times 16 is the linear start: E000 becomes E0000h, and 0x10000 bytes from there
    // end at F0000h, which is accepted beside a 64 KiB system ROM; one byte more is refused.
    if ((std::size_t{arg.segment} << 4) + r->size() > system_start) {
      char why[96];
      std::snprintf(why, sizeof why, "%zu bytes at segment %04X overlap the system ROM at %05zXh",
                    r->size(), unsigned{arg.segment}, system_start);
      std::string step = "--option-rom ";
      step += arg.path;
      return machine::Error{std::move(step), why};
    }
    c.option_roms.push_back({arg.segment, std::move(*r)});
  }
  c.machine = o.machine;
  if (image.cmos_size && image.cmos.empty()) {
    return machine::Error{
        {}, "--cmos-size is the size of an image that --cmos creates; give --cmos FILE too"};
  }
  if (!image.cmos.empty()) {
    auto r =
        machine::open_cmos_file(image.cmos, image.cmos_size.value_or(machine::kCmosDefaultSize));
    if (!r) return for_option("--cmos", r.error());
    if (!r->notice.empty()) out.notices.push_back("--cmos " + r->notice);
    if (!r->warning.empty()) out.warnings.push_back("--cmos " + r->warning);
    // An empty notice with a differing size means the image was there before, so the asked size
    // had no effect: --cmos-size 128 on an image of 64 bytes warns and keeps 64.
    if (image.cmos_size && r->notice.empty() && r->cmos->size() != *image.cmos_size)
      out.warnings.push_back("--cmos-size " + std::to_string(*image.cmos_size) + ": " + image.cmos +
                             " is there and keeps its size of " + std::to_string(r->cmos->size()) +
                             " bytes");
    // Moved only now because the size check above still reads through r->cmos.
    c.cmos = std::move(r->cmos);
  }
  return out;
}

void know_bios_family(machine::EmulatedPc& pc) {
  pc.set_user_types(biostable::recognise_bios_family().user);
}

}  // namespace gm::runner
