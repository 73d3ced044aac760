// geomatch cmos FILE: the drive types of a CMOS image, its size and whether its checksum
// agrees; --set-type installs a type as the installation dialog does, --fix-checksum stores the
// right checksum.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "biostable/biostable.h"
#include "host/commands.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/output.h"
#include "machine/cmos_sum.h"
#include "machine/printable.h"
#include "shell/run.h"
#include "system/system.h"

namespace gm::host {
namespace {

constexpr unsigned kCmosGroups = kPcOptions | kCmosToolOptions | kInfoOptions | kOperands;

constexpr const char* kCmosUsage =
    "Usage: geomatch cmos FILE [--set-type DRIVE=N | --fix-checksum [--yes]] [ROM options]\n"
    "The drive types of a CMOS image (with the geometry the BIOS of the ROM options, or of\n"
    "the built-in machine, uses for them), its size and whether its checksum agrees.\n";

// The entry comes from the drive number d, not from type, which serves only for the "none" test
// and as the number printed. Zero and negative types both print "none".
std::string drive_line(int d, int16_t type) {
  char line[128];
  if (type <= 0) {
    std::snprintf(line, sizeof line, "Drive %d          none\n", d);
    return line;
  }
  const biostable::bios_type_rec e = system::installed_entry(d);
  // An entry with no heads stands for a type the table lacks. The type number is still shown, so
  // the reader sees what the CMOS holds.
  if (e.heads == 0) {
    std::snprintf(line, sizeof line,
                  "Drive %d          type %d (no such type in this BIOS's table)\n", d, type);
  } else {
    // The cast through uint16_t keeps a cylinder count with its top bit set readable: 9C40h prints
    // as 40000, not as a huge 32-bit number.
    std::snprintf(line, sizeof line,
                  "Drive %d          type %d: %u cylinders, %u heads, %u sectors per track, "
                  "precomp %d, landing zone %d\n",
                  d, type, static_cast<unsigned>(static_cast<uint16_t>(e.cyls)), unsigned{e.heads},
                  unsigned{e.spt}, e.wpc, e.lzone);
  }
  return line;
}

// Joins the two checksum bytes, high one first: 04h and 1Ah give 041Ah.
uint16_t stored_sum() {
  return static_cast<uint16_t>((system::cmos_read(machine::kCmosSumHigh) << 8) |
                               system::cmos_read(machine::kCmosSumLow));
}

uint16_t computed_sum() { return machine::cmos_sum(system::cmos_read); }

// Asks on the terminal; true for y.
bool confirmed(const std::string& question) {
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  // Only the first character counts, so "yes" agrees and " y" does not. End of input is a no, and
  // so is an empty line.
  char answer[16] = {};
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

}  // namespace

int cmos_command(std::span<const char* const> args, const HostIo& io) {
  auto fail = [&](const std::string& line, int status = 2) {
    return command_error(io, "cmos", line, status);
  };
  ParsedOptions parsed;
  // A value here is a finished exit status, so the command ends before any image is opened.
  if (auto done = parse_command("cmos", args, kCmosGroups, kCmosUsage, io, parsed)) return *done;
  Options o = parsed.options;
  if (o.operands.size() != 1) return fail("give one CMOS image file (try --help)");
  // The operand takes the place of --cmos, so build_config opens it like any other image. That is
  // why o is a copy that can be changed.
  o.cmos = o.operands.front();
  struct stat st {};
  // Only a missing file is refused here, because --cmos would create it with default contents.
  // Other stat errors are left to build_config.
  if (::stat(o.cmos.c_str(), &st) != 0 && errno == ENOENT)
    return fail(o.cmos + ": no such file (cmos creates none)");
  const bool changes = o.set_type.has_value() || o.fix_checksum;
  if (o.yes && !o.fix_checksum) return fail("--yes goes with --fix-checksum");

  ConfigResult cfg = build_config(o);  // opens and locks the image, as a full-screen run does
  if (!cfg.error.empty()) return fail(cfg.error);
  // The result of fail is dropped here, so ROM warnings do not end the run.
  for (const std::string& w : cfg.rom_warnings) fail(w, 0);
  // The loop returns at its first pass: one warning is enough to refuse a change. A run that only
  // reads goes on despite them.
  if (changes)
    for (const std::string& w : cfg.warnings) return fail(w + ": nothing changed");
  // Declared before pc, which is given a reference to it, so that it is destroyed after pc.
  HeadlessFrontEnd front;
  machine::EmulatedPc pc(std::move(cfg.config), front);
  // From here on each return must first call install(nullptr), since pc is a local and the
  // installed pointer would outlive it.
  machine::install(&pc);
  shell::reset_program_state();
  std::string out;
  std::string saved;  // what was saved, said even when the report of it cannot be written

  if (o.set_type) {
    // As the dialog: the machine's class first (PS/2 models refused), the table located; a
    // type must be one the table has, or 0 for no drive.
    const system::Probe probe = system::probe();
    system::ps2 = probe.ps2;
    if (probe.ps2 != 0) {
      machine::install(nullptr);
      return fail("drive types are not installed on PS/2 models (their setup keeps them)");
    }
    biostable::locate_table();
    biostable::counttypes();
    const int t = o.set_type->type;
    // Type 0 needs no table. Otherwise the table must have been found and t be within it: with 47
    // types, 47 passes and 48 is refused.
    if (t != 0 && (t > biostable::num_types || biostable::start_type_ptr.null())) {
      machine::install(nullptr);
      return fail("--set-type " + std::to_string(o.set_type->drive) + "=" + std::to_string(t) +
                  ": this BIOS's table has " + std::to_string(biostable::num_types) +
                  " types (0 for no drive)");
    }
    biostable::found_type = static_cast<uint8_t>(t);
    // Type 0 has no entry to point to, so besttypeptr is left alone.
    if (t != 0) biostable::besttypeptr = biostable::type_ptr(t);
    const bool installed = system::write_drive_type(o.set_type->drive, static_cast<uint8_t>(t));
    if (!installed) {
      const std::string why = pc.cmos().failure();
      machine::install(nullptr);
      return fail("ERROR Drive Type NOT! updated" + (why.empty() ? std::string() : ": " + why), 1);
    }
    out += "New type installed: drive " + std::to_string(o.set_type->drive) + " type " +
           std::to_string(t) + "\n";
    saved = "drive " + std::to_string(o.set_type->drive) + " type " + std::to_string(t) +
            " is installed and saved";
  }
  // A checksum that already agrees skips all of this: no question, no write, and no need for a
  // terminal or --yes.
  if (o.fix_checksum && stored_sum() != computed_sum()) {
    const bool ask = !o.yes;
    // The question goes to stderr and the answer comes from stdin, so both must be terminals;
    // stdout may be redirected.
    if (ask && !(isatty(STDIN_FILENO) && isatty(STDERR_FILENO))) {
      machine::install(nullptr);
      return fail("--fix-checksum asks first on a terminal; without one give --yes");
    }
    if (!ask || confirmed("Store the right checksum in " + machine::printable(o.cmos) + "?")) {
      system::set_bios_chksum();  // as an installation stores it
      if (!pc.commit_cmos()) {
        const std::string why = pc.cmos().failure();
        machine::install(nullptr);
        return fail(why, 1);
      }
      out += "Checksum stored\n";
      saved = "the right checksum is stored";
    } else {
      out += "Nothing changed\n";
    }
  }

  // The image as it is now, with the geometry the power-on of the machine gives the drives.
  pc.power_on();
  system::read_types();
  char line[160];
  out += "CMOS image       " + machine::printable(o.cmos);
  std::snprintf(line, sizeof line, ", %zu bytes\n", pc.cmos().size());
  out += line;
  // Both sums are read afresh, as a change above may have altered them. A mismatch is only
  // reported: the exit status stays 0.
  const uint16_t stored = stored_sum(), sum = computed_sum();
  if (stored == sum) {
    std::snprintf(line, sizeof line, "Checksum         valid (2Eh/2Fh hold %04X)\n", unsigned{sum});
  } else {
    std::snprintf(line, sizeof line,
                  "Checksum         INVALID: 2Eh/2Fh hold %04X, registers 10h-2Dh sum to %04X\n",
                  unsigned{stored}, unsigned{sum});
  }
  out += line;
  out += drive_line(0, system::drivec);
  out += drive_line(1, system::drived);
  machine::install(nullptr);
  // A change is already saved by this point, so a failed write of the report returns 1 but still
  // says what was stored.
  if (const std::string why = write_checked(io.out, out); !why.empty())
    return fail(why + (saved.empty() ? "" : "; all the same, " + saved + " in " + o.cmos), 1);
  return 0;
}

}  // namespace gm::host
