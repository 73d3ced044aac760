// geomatch cmos FILE: the drive types of a CMOS image, its size and whether its checksum
// agrees; --set-type installs a type as the installation dialog does, --set-user the BIOS's user
// type as its setup stores it, --fix-checksum stores the right checksum.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "biostable/biostable.h"
#include "cli/options.h"
#include "commands/commands.h"
#include "frontends/headless.h"
#include "machine/cmos_sum.h"
#include "machine/printable.h"
#include "report/install.h"
#include "runner/output.h"
#include "shell/run_context.h"
#include "system/system.h"

namespace gm::commands {
namespace {

// kCmosOptions is left out: the image is given as an operand, and CmosToolOptions has no
// CmosOptions part that --cmos could fill.
constexpr unsigned kCmosGroups = cli::kPcOptions | cli::kCmosToolOptions | cli::kSetupOptions |
                                 cli::kInfoOptions | cli::kOperands;

constexpr const char* kCmosUsage =
    "Usage: geomatch cmos FILE [--set-type DRIVE=N |\n"
    "                           --set-user DRIVE=C/H/S[/WPC[/LZ]]]\n"
    "                          [--fix-checksum [--yes]] [ROM options]\n"
    "       geomatch cmos [FILE | FOLDER] --new --for EMULATOR[:MACHINE] [--yes]\n"
    "                          [--diskettes A[,B]] [--memory SIZE] [--display KIND]\n"
    "                          [--copy-setup FROM]\n"
    "       geomatch cmos FILE --copy-setup FROM\n"
    "The drive types of a CMOS image (with the geometry the BIOS of the ROM options,\n"
    "or of the built-in machine, uses for them), its size and whether its checksum\n"
    "agrees; or a new setup for an emulator's machine, or a setup moved between images.\n";

// Describes drive d from its type number and the entry that system::installed_entry gives for it.
// The caller must have set the BIOS family and read the types first, as cmos_command does.
std::string drive_line(int d, int16_t type) {
  char line[160];
  if (type <= 0) {
    std::snprintf(line, sizeof line, "Drive %d          none\n", d);
    return line;
  }
  const biostable::BiosFamily& family = biostable::bios_family();
  // A user.type of 0 means that this BIOS has no user type.
  const bool user = family.user.type != 0 && type == family.user.type;
  const biostable::bios_type_rec e = system::installed_entry(d);
  // An entry without heads stands for a type without usable geometry; the three texts say which
  // case it is.
  if (e.heads == 0) {
    const char* why = !user ? "no such type in this BIOS's table"
                      : family.user.drive[d]
                          ? "the user type, with no geometry in CMOS"
                          : "the user type, kept where this program does not know";
    std::snprintf(line, sizeof line, "Drive %d          type %d (%s)\n", d, type, why);
  } else {
    // Going through uint16_t keeps the cylinders within 0 to 65535: a 16-bit -1 would print as
    // 65535, not as 4294967295. Precomp and landing zone are printed signed.
    std::snprintf(line, sizeof line,
                  "Drive %d          type %d%s: %u cylinders, %u heads, %u sectors per track, "
                  "precomp %d, landing zone %d\n",
                  d, type, user ? " (user type)" : "",
                  static_cast<unsigned>(static_cast<uint16_t>(e.cyls)), unsigned{e.heads},
                  unsigned{e.spt}, e.wpc, e.lzone);
  }
  return line;
}

// The high byte comes from its own register: 05h and A3h give 05A3h. The registers are read at
// each call, so cmos_command can compare the state before and after a change.
uint16_t stored_sum() {
  return static_cast<uint16_t>((system::cmos_read(machine::kCmosSumHigh) << 8) |
                               system::cmos_read(machine::kCmosSumLow));
}

uint16_t computed_sum() { return machine::cmos_sum(system::cmos_read); }

// Asks on the terminal; true for y.
bool confirmed(const std::string& question) {
  // The question goes to stderr, so that standard output holds nothing but the report.
  std::fprintf(stderr, "%s [y/N] ", question.c_str());
  std::fflush(stderr);
  char answer[16] = {};
  // End of input or a read error counts as no. Only the first character of the answer matters:
  // "yes" is accepted, " y" is not.
  if (std::fgets(answer, sizeof answer, stdin) == nullptr) return false;
  return answer[0] == 'y' || answer[0] == 'Y';
}

// The option as given, for its refusals: "--set-type 0=47".
std::string set_option_text(const cli::CmosToolOptions& o) {
  // One of set_type and set_user must be set, since the second is dereferenced without a test. The
  // parser refuses both together.
  if (o.set_type)
    return "--set-type " + std::to_string(o.set_type->drive) + "=" +
           std::to_string(o.set_type->type);
  const cli::SetUserArg& u = *o.set_user;
  std::string text = "--set-user " + std::to_string(u.drive) + "=" + std::to_string(u.cyls) + "/" +
                     std::to_string(u.heads) + "/" + std::to_string(u.spt);
  // The landing zone is the fifth number, so the precomp has to be written before it even when it
  // is -1: wpc -1 with lzone 663 gives "/-1/663".
  if (u.wpc >= 0 || u.lzone >= 0) text.append(1, '/').append(std::to_string(u.wpc));
  if (u.lzone >= 0) text.append(1, '/').append(std::to_string(u.lzone));
  return text;
}

// The installation that o asks for.
report::Installation installation(const cli::CmosToolOptions& o) {
  // A table type is passed by its number with no entry; a user type is passed as 0 with the entry
  // built from the given geometry.
  if (o.set_type) return {o.set_type->drive, o.set_type->type, std::nullopt};
  const cli::SetUserArg& u = *o.set_user;
  return {u.drive, 0, report::user_type_entry(u.cyls, u.heads, u.spt, u.wpc, u.lzone)};
}

// Why the installation that o asks for is refused on the current machine, or empty.
std::string install_refusal(const cli::CmosToolOptions& o) {
  std::string why = report::installation_refusal(installation(o));
  const int user = biostable::bios_family().user.type;
  // The hint is added only when the refused number is the BIOS's own user type, which --set-user
  // installs. It goes to the end of the reason; the option's text is put in front afterwards.
  if (!why.empty() && o.set_type && user != 0 && o.set_type->type == user)
    why += " (install it with --set-user DRIVE=C/H/S)";
  return why.empty() ? why : set_option_text(o) + ": " + why;
}

std::string checksum_text(uint16_t stored, uint16_t sum) {
  char line[96];
  std::snprintf(line, sizeof line, "2Eh/2Fh hold %04X, registers 10h-2Dh sum to %04X",
                unsigned{stored}, unsigned{sum});
  return line;
}

}  // namespace

// Checks the options, opens the image, makes the change if one is asked for, and reports the image
// as it then is. The refusals here with status 2 all come before report::install and commit_cmos;
// a failure from there on returns 1.
int cmos_command(std::span<const char* const> args, const runner::HostIo& io) {
  auto fail = [&](const std::string& line, int status = 2) {
    return command_error(io, "cmos", line, status);
  };
  cli::Parsed<cli::CmosToolOptions> parsed;
  if (auto done = parse_command("cmos", args, kCmosGroups, kCmosUsage, io, parsed)) return *done;
  const cli::CmosToolOptions& o = parsed.options;
  // Handed over before the operands are counted, because --new may be given none. Any one of these
  // options is enough, so a lone --memory also goes there and is refused with that command's own
  // text.
  if (o.new_setup || !o.setup_for.empty() || !o.copy_setup.empty() || o.setup_choices.any())
    return cmos_setup_command(o, io);
  if (o.operands.size() != 1) return fail("give one CMOS image file (try --help)");
  // The operand takes the place that --cmos has in a full-screen run; no size is given, as no
  // image is to be created.
  const cli::CmosOptions image_file{o.operands.front(), std::nullopt};
  const std::string& file = image_file.cmos;
  struct stat st {};
  // Only a missing file is caught here; any other trouble with the path is left to build_config.
  if (::stat(file.c_str(), &st) != 0 && errno == ENOENT)
    return fail(file + ": no such file (cmos creates none)");
  const bool installs = o.set_type.has_value() || o.set_user.has_value();
  const bool changes = installs || o.fix_checksum;
  if (o.yes && !o.fix_checksum) return fail("--yes goes with --fix-checksum");

  // opens and locks the image, as a full-screen run does
  auto cfg = runner::build_config(o, image_file);
  if (!cfg) return fail(cfg.error().message());
  // fail is used for its message alone; its status is dropped and the command goes on.
  for (const std::string& w : cfg->rom_warnings) fail(w, 0);
  // One warning about the image is enough to refuse a change: the loop returns at the first. A
  // plain report goes on.
  if (changes)
    for (const std::string& w : cfg->warnings) return fail(w + ": nothing changed");
  // Declared before run, which is given it, so that it is destroyed after run.
  frontends::HeadlessFrontEnd front;
  shell::RunContext run(std::move(cfg->config), front);
  machine::EmulatedPc& pc = run.pc();
  // install_refusal and drive_line look up biostable::bios_family(), so this comes before both.
  runner::know_bios_family(pc);
  std::string out;
  std::string saved;  // what was saved, said even when the report of it cannot be written

  if (installs && o.rom.empty() && o.rom_even.empty())
    std::fprintf(io.err,
                 "geomatch cmos: no --rom or --rom-pair given: the type is checked against the "
                 "built-in AT compatible's table\n");
  // Asked before the checksum is looked at, so that nobody confirms an installation that would be
  // refused anyway.
  if (installs)
    if (const std::string why = install_refusal(o); !why.empty()) return fail(why);

  // An installation stores a new checksum: over an image whose checksum is wrong already, only
  // when the user says so.
  const uint16_t stored_before = stored_sum(), sum_before = computed_sum();
  // Taken before any change. It decides whether an installation is refused, whether a question is
  // asked and whether "Checksum stored" is reported.
  const bool sum_ok = stored_before == sum_before;
  if (installs && !sum_ok && !o.fix_checksum)
    return fail(file + ": its checksum does not agree (" +
                checksum_text(stored_before, sum_before) +
                "); an installation stores a new one: give --fix-checksum too to install and "
                "store the right checksum; nothing changed");
  // Stays true when there is nothing to ask. With --fix-checksum over a checksum that agrees, no
  // question is put and, without an installation, nothing is written.
  bool go = true;
  if (o.fix_checksum && !sum_ok) {
    // The question is written to stderr and answered on stdin, so both must be terminals.
    if (!o.yes && !(isatty(STDIN_FILENO) && isatty(STDERR_FILENO)))
      return fail("--fix-checksum asks first on a terminal; without one give --yes");
    const std::string image = machine::printable(file);
    go = o.yes || confirmed(installs ? "Install into " + image + " and store the right checksum?"
                                     : "Store the right checksum in " + image + "?");
    // A no is not an error: the report of the unchanged image follows and the status is 0.
    if (!go) out += "Nothing changed\n";
  }
  if (go && installs) {
    const std::optional<std::string> done = report::install(installation(o));
    if (!done) {
      std::string line = "ERROR Drive Type NOT! updated";
      // The reason is added only when the CMOS image recorded a failure; otherwise the line stands
      // alone.
      if (const auto failure = pc.cmos().failure()) {
        line += ": ";
        line += failure->message();
      }
      return fail(line, 1);
    }
    out += *done + "\n";
    if (!sum_ok) out += "Checksum stored\n";
    const int drive = o.set_type ? o.set_type->drive : o.set_user->drive;
    // Used only if the report cannot be written; it is completed there to "drive 0 type 2 is
    // installed and saved in FILE".
    saved =
        "drive " + std::to_string(drive) +
        (o.set_type ? " type " + std::to_string(o.set_type->type) : std::string("'s user type")) +
        " is installed and saved";
  } else if (go && o.fix_checksum && !sum_ok) {
    // The sum is first set in the machine's registers; commit_cmos after it saves the image, and
    // its failure ends the command with status 1.
    system::set_bios_chksum();  // as an installation stores it
    if (const auto committed = pc.commit_cmos(); !committed)
      return fail(committed.error().message(), 1);
    out += "Checksum stored\n";
    saved = "the right checksum is stored";
  }

  // The image as it is now, with the geometry the power-on of the machine gives the drives.
  pc.power_on();
  // The two drive lines at the end take their types from system::state, so the types are read
  // again after the change and the power-on.
  system::read_types();
  char line[160];
  out += "CMOS image       " + machine::printable(file);
  std::snprintf(line, sizeof line, ", %zu bytes\n", pc.cmos().size());
  out += line;
  // Read again, as the values from before the change may be out of date.
  const uint16_t stored = stored_sum(), sum = computed_sum();
  if (stored == sum) {
    std::snprintf(line, sizeof line, "Checksum         valid (2Eh/2Fh hold %04X)\n", unsigned{sum});
    out += line;
  } else {
    // A checksum that does not agree is a finding of the report; the status is still 0.
    out += "Checksum         INVALID: " + checksum_text(stored, sum) + "\n";
  }
  out += drive_line(0, system::state.drivec);
  out += drive_line(1, system::state.drived);
  // A failed write must not hide that the image was changed, so the message then adds what was
  // saved and where.
  if (const auto written = runner::write_checked(io.out, out); !written)
    return fail(written.error().message() +
                    (saved.empty() ? "" : "; all the same, " + saved + " in " + file),
                1);
  return 0;
}

}  // namespace gm::commands
