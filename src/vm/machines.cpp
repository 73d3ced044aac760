#include "vm/machines.h"

#include <algorithm>
#include <cctype>

namespace gm::vm {
namespace {

using machine::DisketteType;
using machine::DisplayKind;
constexpr DisketteType k360 = DisketteType::K360, k1440 = DisketteType::M1440;

// 86Box. ROM files: the machine's init function in src/machine/m_at_*.c (bios_load_linear,
// bios_load_interleaved: even file first) or the "bios" entry of its device config (.files,
// .default_string). CMOS file: nvr_init (src/nvr.c) names it machine_get_nvr_name() + ".nvr",
// which is the chosen BIOS's internal name, or the machine's where its device has no "bios"
// setting (machine_get_nvr_name_ex, src/machine/machine_table.c). Size: nvr_at_init
// (src/nvr_at.c) takes machines[].nvrmask + 1; a new file is filled with FFh, or 00h under
// FLAG_ZERO_DEFAULT (nvr_reset). Memory: machines[].ram.min, which the settings dialog
// (src/qt/qt_settingsmachine.cpp) enforces; diskettes and display of a new VM: config_default
// (src/config.c): two "525_2dd" drives and a CGA, or the machine's own video where it has one.
constexpr BiosChoice kIbmAt[] = {
    {"ibm5170_111585",
     {"machines/ibmat/BIOS_5170_15NOV85_U27.BIN", "machines/ibmat/BIOS_5170_15NOV85_U47.BIN"}},
    {"ibm5170_111585_alt",
     {"machines/ibmat/BIOS_5170_15NOV85_U27_61X9266.BIN",
      "machines/ibmat/BIOS_5170_15NOV85_U47_61X9265.BIN"}},
    {"ibm5170_061085",
     {"machines/ibmat/BIOS_5170_10JUN85_U27.BIN", "machines/ibmat/BIOS_5170_10JUN85_U47.BIN"}},
    {"ibm5170_011084",
     {"machines/ibmat/BIOS_5170_10JAN84_U27.BIN", "machines/ibmat/BIOS_5170_10JAN84_U47.BIN"}},
};
constexpr BiosChoice kIbmXt286[] = {
    {"",
     {"machines/ibmxt286/bios_5162_21apr86_u34_78x7460_27256.bin",
      "machines/ibmxt286/bios_5162_21apr86_u35_78x7461_27256.bin"}}};
constexpr BiosChoice kIbmAtAmi[] = {{"",
                                     {"machines/ibmatami/BIOS_5170_30APR89_U27_AMI_27256.BIN",
                                      "machines/ibmatami/BIOS_5170_30APR89_U47_AMI_27256.BIN"}}};
constexpr BiosChoice kAmi286[] = {{"", {"machines/ami286/AMIC206.BIN", ""}}};
constexpr BiosChoice kAward286[] = {{"", {"machines/award286/award.bin", ""}}};
constexpr BiosChoice kEcs386[] = {
    {"",
     {"machines/ecs386/AMI BIOS for ECS-386_32 motherboard - L chip.bin",
      "machines/ecs386/AMI BIOS for ECS-386_32 motherboard - H chip.bin"}}};
constexpr BiosChoice kAward495[] = {{"", {"machines/award495/opt495s.awa", ""}}};
constexpr BiosChoice kPred1Plus[] = {{"", {"machines/pred1plus/PRED1PLUS.BIN", ""}}};
constexpr BiosChoice kAcerA1g[] = {{"", {"machines/acera1g/4alo001.bin", ""}}};
constexpr BiosChoice kAmi471[] = {{"", {"machines/ami471/SIS471BE.AMI", ""}}};
constexpr BiosChoice kHot433a[] = {
    {"hot433a", {"machines/hot433/433AUS33.ROM", ""}},
    {"hot433a_v451pg", {"machines/hot433/2A4X5H21.BIN", ""}},
};

constexpr MachineEntry kBox86[] = {
    // name, section, bioses, cmos name, size, fill, parent, RAM, A, B, display, AMI extended,
    // RAM of 640 KiB to 1 MiB moved above the rest (machine_at_ibm_common_init: mem_remap_top)
    {Emulator::Box86, "ibmat", "IBM AT", kIbmAt, "", 64, 0xFF, "", 256, k360, k360,
     DisplayKind::Colour80, false, true},
    {Emulator::Box86, "ibmxt286", "", kIbmXt286, "", 128, 0xFF, "", 256, k360, k360,
     DisplayKind::Colour80, false, true},
    {Emulator::Box86, "ibmatami", "", kIbmAtAmi, "", 64, 0xFF, "", 256, k360, k360,
     DisplayKind::Colour80, false, true},
    // machine_at_neat_ami_init: the NEAT chipset, AMI's extended setup in 40h-7Fh
    {Emulator::Box86, "ami286", "", kAmi286, "", 128, 0xFF, "", 256, k360, k360,
     DisplayKind::Colour80, true, false},
    {Emulator::Box86, "award286", "", kAward286, "", 128, 0xFF, "", 640, k360, k360,
     DisplayKind::Colour80, false, false},
    {Emulator::Box86, "ecs386", "", kEcs386, "", 128, 0xFF, "", 1024, k360, k360,
     DisplayKind::Colour80, false, false},
    {Emulator::Box86, "award495", "", kAward495, "", 128, 0xFF, "", 1024, k360, k360,
     DisplayKind::Colour80, false, false},
    {Emulator::Box86, "pred1plus", "", kPred1Plus, "", 128, 0xFF, "", 1024, k360, k360,
     DisplayKind::Colour80, false, false},
    // MACHINE_VIDEO: its own (VGA) chip is the default video
    {Emulator::Box86, "acera1g", "", kAcerA1g, "", 128, 0xFF, "", 4096, k360, k360,
     DisplayKind::EgaVga, false, false},
    {Emulator::Box86, "ami471", "", kAmi471, "", 128, 0xFF, "", 1024, k360, k360,
     DisplayKind::Colour80, false, false},
    // machine_at_hot433a_init adds its clock with NVR_AT_ZERO_DEFAULT (Award) or
    // NVR_AMI_1994 (AMI), both zero-filled
    {Emulator::Box86, "hot433a", "Shuttle HOT-433A", kHot433a, "", 256, 0x00, "", 1024, k360, k360,
     DisplayKind::Colour80, false, false},
};

// PCem. ROM files: loadbios (src/memory/mem_bios.c), the even chip read into rom[c]. CMOS
// file: loadnvr (src/devices/nvr.c) opens nvrfopen("<name>.nvr"): nvr/<config>.<name>.nvr,
// else nvr/default/<name>.nvr; it reads and writes 128 bytes, and fills a missing one with
// FFh. A new VM (loadconfig, src/pc.c): mem_size 4096 KiB (not below the model's min_ram),
// drive_a_type and drive_b_type 7, a 3.5" 2.88 MB drive, which the CMOS of these BIOSes can
// only call 1.44 MB; gfxcard "" is legacy id 0, GFX_CGA (includes/private/ibm.h).
constexpr BiosChoice kPcemIbmAt[] = {{"", {"ibmat/62x0820.u27", "ibmat/62x0821.u47"}}};
constexpr BiosChoice kPcemXt286[] = {{"",
                                      {"ibmxt286/BIOS_5162_21APR86_U34_78X7460_27256.BIN",
                                       "ibmxt286/BIOS_5162_21APR86_U35_78X7461_27256.BIN"}}};
constexpr BiosChoice kPcemAmi286[] = {{"", {"ami286/amic206.bin", ""}}};
constexpr BiosChoice kPcemAward286[] = {{"", {"award286/award.bin", ""}}};
constexpr BiosChoice kPcemAmi386[] = {{"", {"ami386/ami386.bin", ""}}};
constexpr BiosChoice kPcemAmi486[] = {{"", {"ami486/ami486.bin", ""}}};

constexpr MachineEntry kPcem[] = {
    {Emulator::PCem, "ibmat", "", kPcemIbmAt, "at.nvr", 128, 0xFF, "", 4096, k1440, k1440,
     DisplayKind::Colour80, false, true},
    {Emulator::PCem, "ibmxt286", "", kPcemXt286, "ibmxt286.nvr", 128, 0xFF, "", 4096, k1440, k1440,
     DisplayKind::Colour80, false, true},
    // m_ami286 runs at_neat_init: the NEAT chipset
    {Emulator::PCem, "ami286", "", kPcemAmi286, "ami286.nvr", 128, 0xFF, "", 4096, k1440, k1440,
     DisplayKind::Colour80, true, false},
    {Emulator::PCem, "award286", "", kPcemAward286, "award286.nvr", 128, 0xFF, "", 4096, k1440,
     k1440, DisplayKind::Colour80, false, false},
    {Emulator::PCem, "ami386", "", kPcemAmi386, "ami386.nvr", 128, 0xFF, "", 4096, k1440, k1440,
     DisplayKind::Colour80, false, false},
    {Emulator::PCem, "ami486", "", kPcemAmi486, "ami486.nvr", 128, 0xFF, "", 4096, k1440, k1440,
     DisplayKind::Colour80, false, false},
};

// MAME (src/mame/pc/at.cpp). ROM files: ROM_START( ibm5170 ) and its clones, ROM_SKIP(1) with
// the even chip at the even offset; a clone's files are also looked for in its parent's
// folder. CMOS file: running_machine::nvram_filename (src/emu/machine.cpp) is
// nvram/<driver>[_<n>]/<tag>, n being the BIOS number when it is not the default, the tag
// "mb:rtc" (at_mb_device's mc146818) with ':' made '_'; mc146818_device reads data_size() = 64
// bytes, and a new one is zeros (nvram_default). A new VM (at_state::ibm5170): 1664K of RAM
// and an EGA; two 1.44 MB drives as the project's measurements were made with.
constexpr BiosChoice kMame5170[] = {
    {"rev1", {"6181028.u27", "6181029.u47"}},
    {"rev2", {"6480090.u27", "6480091.u47"}},
};
constexpr BiosChoice kMame5170a[] = {
    {"rev3", {"61x9266.u27", "61x9265.u47"}},
    {"3270at", {"62x0820.u27", "62x0821.u47"}},
};
constexpr BiosChoice kMame5162[] = {{"", {"78x7460.u34", "78x7461.u35"}}};

constexpr MachineEntry kMame[] = {
    {Emulator::Mame, "ibm5170", "", kMame5170, "mb_rtc", 64, 0x00, "", 1664, k1440, k1440,
     DisplayKind::EgaVga, false, true},
    {Emulator::Mame, "ibm5170a", "", kMame5170a, "mb_rtc", 64, 0x00, "ibm5170", 1664, k1440, k1440,
     DisplayKind::EgaVga, false, true},
    // the XT-286 with the colour card the measurements were made with
    {Emulator::Mame, "ibm5162", "", kMame5162, "mb_rtc", 64, 0x00, "ibm5170", 1664, k1440, k1440,
     DisplayKind::Colour80, false, true},
};

}  // namespace

std::span<const MachineEntry> machines_of(Emulator e) {
  switch (e) {
    case Emulator::Box86:
      return kBox86;
    case Emulator::PCem:
      return kPcem;
    case Emulator::Mame:
      return kMame;
    case Emulator::Bochs:
      break;
  }
  return {};
}

const MachineEntry* find_machine(Emulator e, std::string_view name) {
  const auto all = machines_of(e);
  const auto it =
      std::find_if(all.begin(), all.end(), [&](const MachineEntry& m) { return m.name == name; });
  return it == all.end() ? nullptr : &*it;
}

void split_memory(unsigned total_kib, bool remaps_top, machine::CmosSetup& setup) {
  const unsigned below = remaps_top ? 640 : 1024;
  setup.base_kib = static_cast<uint16_t>(std::min(total_kib, 640u));
  setup.extended_kib =
      static_cast<uint16_t>(total_kib > below ? std::min(total_kib - below, 65535u) : 0);
}

machine::CmosSetup machine_setup(const MachineEntry& m, const machine::ClockTime& t) {
  machine::CmosSetup s;
  s.size = m.cmos_size;
  s.drive_a = m.drive_a;
  s.drive_b = m.drive_b;
  s.display = m.display;
  s.ami_extended = m.ami_extended;
  s.time = t;
  split_memory(m.ram_kib, m.remaps_top, s);
  return s;
}

std::string cmos_file_name(const MachineEntry& m, std::string_view bios, std::string_view config) {
  switch (m.emulator) {
    case Emulator::Box86:
      // machine_get_nvr_name_ex: the BIOS's name where the machine offers a choice
      if (m.section.empty()) return "nvr/" + std::string(m.name) + ".nvr";
      return "nvr/" + std::string(bios.empty() ? m.bioses[0].name : bios) + ".nvr";
    case Emulator::PCem:
      return "nvr/" + std::string(config) + "." + std::string(m.cmos_name);
    case Emulator::Mame: {
      std::string dir(m.name);
      for (std::size_t i = 1; i < m.bioses.size(); ++i) {
        if (m.bioses[i].name == bios) {
          dir += '_';
          dir += std::to_string(i);
        }
      }
      return "nvram/" + dir + "/" + std::string(m.cmos_name);
    }
    case Emulator::Bochs:
      break;
  }
  return {};
}

std::optional<Emulator> emulator_named(std::string_view name) {
  for (const Emulator e : {Emulator::Box86, Emulator::PCem, Emulator::Bochs, Emulator::Mame}) {
    const std::string_view n = emulator_name(e);
    if (std::equal(n.begin(), n.end(), name.begin(), name.end(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return e;
    }
  }
  return std::nullopt;
}

std::optional<NewSetup> setup_for(std::string_view target, const machine::ClockTime& t,
                                  std::string& error) {
  const std::size_t colon = target.find(':');
  const std::string_view emulator = target.substr(0, colon);
  const std::optional<Emulator> e = emulator_named(emulator);
  if (!e) {
    error = std::string(emulator) + ": not an emulator known here (86Box, PCem, Bochs, MAME)";
    return std::nullopt;
  }
  const std::string_view name =
      colon == std::string_view::npos ? std::string_view() : target.substr(colon + 1);
  if (*e == Emulator::Bochs) {
    if (!name.empty()) {
      error = "Bochs has one machine: give no name after bochs:";
      return std::nullopt;
    }
    NewSetup s;
    s.emulator = Emulator::Bochs;
    s.setup.size = 128;  // Bochs' own CMOS (max_reg 127)
    s.setup.drive_a = machine::DisketteType::None;
    s.setup.display = machine::DisplayKind::EgaVga;
    s.setup.time = t;
    split_memory(32 * 1024, false, s.setup);  // megs: 32 (BX_DEFAULT_MEM_MEGS)
    return s;
  }
  const MachineEntry* m = name.empty() ? &machines_of(*e)[0] : find_machine(*e, name);
  if (m == nullptr) {
    error = std::string(name) + ": not among the " + std::string(emulator_name(*e)) +
            " machines known here (" + machine_names(*e) + ")";
    return std::nullopt;
  }
  return NewSetup{machine_setup(*m, t), cmos_file_name(*m, "", "<config>"), *e, m->remaps_top};
}

std::string machine_names(Emulator e) {
  std::string names;
  for (const MachineEntry& m : machines_of(e)) {
    if (!names.empty()) names += ", ";
    names += m.name;
  }
  return names;
}

}  // namespace gm::vm
