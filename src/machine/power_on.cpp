// The BIOS power-on check of CMOS and the fixed-disk parameter vectors, and the answers of
// the system-configuration service chosen with --machine.
#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <string>

#include "machine/cmos_sum.h"
#include "machine/disk_entry.h"
#include "machine/emulated_pc.h"
#include "machine/machine_classes.h"
#include "machine/pc_state.h"
#include "machine/rom_scan.h"
#include "machine/user_type.h"

namespace gm::machine {
namespace {

constexpr uint16_t kBiosSeg = 0xF000;
constexpr int kMaxType = 255;  // an extended type register holds one byte

DiskEntry entry_at(std::span<const uint8_t> rom, uint32_t off) {
  return decode_disk_entry(rom.subspan(off).first<kDiskEntryBytes>());
}

// A real BIOS knows where its own table is; over a foreign image the emulated BIOS finds it
// from the standard geometries: type 1 is the first 306/4/17 entry of F000. Without one, the
// first 615/4/17 entry is standard type 2 when a drive geometry stands just before it (that
// BIOS changed type 1), and type 1 itself when none does (the table starts there).
// This rule is not the program's (biostable's locate_table, which also searches E000 and takes
// a 615/4/17 entry for type 1) on purpose: the emulated BIOS stands for the ROM's own code, so
// the installed-drive report, which reads the geometry through vectors 41h and 46h, shows what
// that BIOS would use rather than an echo of the program's own search.
std::optional<uint16_t> find_type1(std::span<const uint8_t> rom) {
  auto drive_like = [&](uint32_t off) {
    const DiskEntry e = entry_at(rom, off);
    const int cyls = static_cast<uint16_t>(e.cyls);
    return cyls > 0 && cyls <= 4096 && e.heads >= 1 && e.heads <= 16 && e.control <= 0x20 &&
           e.spt >= 17 && e.spt <= 63;
  };
  if (auto off = find_drive_entry(rom, 306, 4, 17, kLastDiskEntry)) return off;
  if (auto off = find_drive_entry(rom, 615, 4, 17, kLastDiskEntry))
    return static_cast<uint16_t>(*off >= kDiskEntryBytes && drive_like(*off - kDiskEntryBytes)
                                     ? *off - kDiskEntryBytes
                                     : *off);
  return std::nullopt;
}

// Where the table stops: the first entry that cannot be a drive type (a control byte above
// 20h, or no cylinders but other fields set). An all-zero entry (a reserved type) does not end
// it. Returns how many types lie before that entry.
int count_types(std::span<const uint8_t> rom, uint16_t type1) {
  int n = 0;
  for (uint32_t off = type1; off <= kLastDiskEntry && n < kMaxType; off += kDiskEntryBytes) {
    const DiskEntry e = entry_at(rom, off);
    if (e.control > 0x20) break;
    if (e.cyls == 0 && (e.heads > 0 || e.spt > 0 || e.lzone > 0)) break;
    ++n;
  }
  return n;
}

bool block_is_empty(const EmulatedPc& pc, FarPtr block) {
  for (uint16_t i = 0; i < kDiskEntryBytes; ++i)
    if (pc.peekb(block.seg, static_cast<uint16_t>(block.off + i)) != 0) return false;
  return true;
}

// Whether the ROM text offers a user-definable type: one of the words setup screens use for
// it, in any case.
bool offers_user_type(std::span<const uint8_t> rom) {
  std::string text(rom.size(), '\0');
  std::transform(rom.begin(), rom.end(), text.begin(),
                 [](uint8_t b) { return static_cast<char>(std::tolower(b)); });
  for (const char* word : {"custom", "user type", "user defined", "user-defined"})
    if (text.find(word) != std::string::npos) return true;
  return false;
}

// The parameter block of a user-definable type, from the drive's bytes in CMOS where the BIOS's
// setup stores them.
void build_user_block(EmulatedPc& pc, Cmos& cmos, const UserTypePlace& place, FarPtr block) {
  std::array<uint8_t, kMaxUserTypeBytes> bytes{};
  const std::size_t n = user_type_bytes(place.layout);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = cmos.read(place.first + i);
  const auto b = encode_disk_entry(decode_user_type(place.layout, std::span(bytes).first(n)));
  for (uint16_t i = 0; i < b.size(); ++i)
    pc.pokeb(block.seg, static_cast<uint16_t>(block.off + i), b[i]);
}

}  // namespace

std::optional<MachineKind> parse_machine_kind(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  for (const MachineClass& k : kMachineClasses)
    if (k.name != nullptr && lower == k.name) return k.kind;
  return std::nullopt;
}

std::vector<std::string_view> machine_kind_names() {
  std::vector<std::string_view> names;
  for (const MachineClass& k : kMachineClasses)
    if (k.name != nullptr) names.emplace_back(k.name);
  return names;
}

bool has_at_cmos(const EmulatedPc& pc, std::optional<MachineKind> kind) {
  if (kind) return machine_class(*kind).at;
  uint8_t model = 0;
  if (pc.peekw(kBiosSeg, 0xE6F5) == 0x0008) {
    model = pc.peekb(kBiosSeg, 0xE6F7);  // the configuration table's model byte
  } else {
    model = pc.peekb(kBiosSeg, 0xFFFE);
  }
  // Only the classes that are no ATs go without; a model byte of no class is taken for an AT's.
  for (const MachineClass& k : kMachineClasses)
    if (k.model == model && !k.at) return false;
  return true;
}

PowerOnReport EmulatedPc::power_on() {
  State& s = *s_;
  PowerOnReport r;
  r.cmos_present = s.cmos->size() != 0;

  const uint16_t sum = cmos_sum([&](uint8_t reg) { return s.cmos->read(reg); });
  const auto stored =
      static_cast<uint16_t>((s.cmos->read(kCmosSumHigh) << 8) | s.cmos->read(kCmosSumLow));
  r.checksum_ok = r.cmos_present && sum == stored;

  if (r.cmos_present) {
    uint8_t types = s.cmos->read(0x12);
    r.drive_type[0] = types >> 4;
    r.drive_type[1] = types & 0x0F;
    if (r.drive_type[0] == 15) r.drive_type[0] = s.cmos->read(0x19);
    if (r.drive_type[1] == 15) r.drive_type[1] = s.cmos->read(0x1A);
  }

  // A drive without a table entry gets a parameter block of zeros, so that whoever reads the
  // vector sees "no geometry" rather than whatever lies at 0000:0000.
  for (uint16_t i = 0; i < kDiskEntryBytes; ++i)
    pokeb(kNoDriveBlock.seg, static_cast<uint16_t>(kNoDriveBlock.off + i), 0);

  std::vector<uint8_t> scratch;
  const std::span<const uint8_t> rom = segment_bytes(*this, kBiosSeg, scratch);
  std::optional<uint16_t> type1 = find_type1(rom);
  int ntypes = type1 ? count_types(rom, *type1) : 0;
  const uint8_t vectors[2] = {0x41, 0x46};
  for (int d = 0; d < 2; ++d) {
    int t = r.drive_type[d];
    FarPtr block = kNoDriveBlock;
    if (type1 && t >= 1 && t <= ntypes) block = FarPtr{kBiosSeg, disk_entry_offset(*type1, t)};
    // The BIOS's user-definable type: the family's number where the program knows it, else an
    // empty extended entry of a BIOS that offers one (the ROM's text is searched only for such
    // an entry). Its block is built in RAM from the drive's bytes in CMOS, as the setup stored
    // them; a drive whose place is not known gets none.
    const UserTypeSetup& user = s.config.user_types;
    const bool user_type = user.type != 0
                               ? t == user.type
                               : t > 15 && block != kNoDriveBlock && block_is_empty(*this, block) &&
                                     offers_user_type(rom);
    if (user_type) {
      block = kNoDriveBlock;
      if (user.drive[d]) {
        block = kUserTypeBlock[d];
        build_user_block(*this, *s.cmos, *user.drive[d], block);
      }
    }
    set_vector(vectors[d], block);
    std::array<uint8_t, kDiskEntryBytes> bytes{};
    for (uint16_t i = 0; i < bytes.size(); ++i)
      bytes[i] = peekb(block.seg, static_cast<uint16_t>(block.off + i));
    const DiskEntry e = decode_disk_entry(bytes);
    PowerOnReport::Geometry& g = r.geometry[d];
    g.cyls = static_cast<uint16_t>(e.cyls);
    g.heads = e.heads;
    g.wpc = e.wpc;
    g.lzone = e.lzone;
    g.spt = e.spt;
  }

  if (s.config.machine) {
    const MachineClass& k = machine_class(*s.config.machine);
    const auto submodel = static_cast<uint8_t>(k.submodel < 0 ? 0 : k.submodel);
    const uint8_t table[10] = {0x08, 0x00, k.model, submodel, 0x00, 0x70, 0, 0, 0, 0};
    for (uint16_t i = 0; i < 10; ++i)
      pokeb(kMachineTable.seg, static_cast<uint16_t>(kMachineTable.off + i), table[i]);
  }

  s.report = r;
  return r;
}

void EmulatedPc::set_user_types(const UserTypeSetup& user_types) {
  s_->config.user_types = user_types;
  power_on();
}

}  // namespace gm::machine
