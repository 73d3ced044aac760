// geomatch cmos --new --for EMULATOR[:MACHINE] and --copy-setup FROM: a complete AT setup of
// the size and under the name the emulator reads, or the setup of one image moved into
// another, each written as one replacement of the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "machine/cmos_image.h"
#include "machine/fd.h"
#include "machine/printable.h"
#include "runner/output.h"
#include "vm/setup_choices.h"

namespace gm::commands {
namespace {

using machine::printable;

// stat follows links, so a link to a folder counts as one. A path that is missing or cannot be
// examined gives false.
bool is_dir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole CMOS image at path.
machine::Result<std::vector<uint8_t>> read_image(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when path is a FIFO, and O_NOCTTY keeps a
  // terminal from becoming the controlling one; both are then refused as not regular files.
  const machine::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
    return machine::Error{path, std::strerror(errno), errno};
  if (!S_ISREG(st.st_mode)) return machine::Error{path, "not a regular file"};
  const auto size = static_cast<std::size_t>(st.st_size);
  // Tested before the buffer is allocated, so the size of an unsuitable file, however large, is
  // not used for it.
  if (!machine::cmos_image_size(size))
    return machine::Error{path, std::string("not a CMOS image: ")
                                    .append(std::to_string(size))
                                    .append(" bytes (a CMOS image is 64, 128, 256 or 512 bytes)")};
  std::vector<uint8_t> bytes(size);
  std::size_t done = 0;
  // read may return fewer bytes than asked for, so it is repeated until the size from fstat is
  // reached; a call interrupted by a signal is tried again.
  while (done < size) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return machine::Error{path, std::strerror(errno), errno};
    // The end came before the size that fstat gave: the file was shortened meanwhile, and a
    // partial image is not returned.
    if (n == 0) return machine::Error{path, "it changed while it was read"};
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// The clock of a new setup: this computer's local time, as DOS keeps it in the RTC.
machine::ClockTime now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  machine::ClockTime c;
  // Without a local time, or with a year outside 1980 to 2099, the default ClockTime is returned
  // instead.
  if (::localtime_r(&t, &tm) == nullptr || tm.tm_year + 1900 < 1980 || tm.tm_year + 1900 > 2099)
    return c;
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. A leap second, 60,
  // is stored as 59.
  c = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
       tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 59)};
  return c;
}

// Makes the folders of path below dir that are missing; why not, naming the folder.
std::string make_folders(const std::string& dir, const std::string& path) {
  // Starts behind dir and its slash, so dir itself is not made. With dir "vm" and path
  // "vm/nvr/a.nvr" the search starts at 3, finds the slash at 6 and makes "vm/nvr"; the last part,
  // the file, is left out. An empty dir starts at 0.
  for (std::size_t slash = path.find('/', dir.empty() ? 0 : dir.size() + 1);
       slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    // EEXIST is no error, so folders that are there are passed over, and one made by another
    // process in between does no harm.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
      return printable(folder) + ": cannot be made (" + std::strerror(errno) + ")";
  }
  return {};
}

const char* diskette_text(machine::DisketteType d) {
  constexpr const char* kNames[] = {"none", "360 KB", "1.2 MB", "720 KB", "1.44 MB"};
  // The names stand in the order of DisketteType's values. The caller passes a whole nibble, 0 to
  // 15, and the remainder keeps the index inside the table.
  return kNames[static_cast<uint8_t>(d) % 5];
}

const char* display_text(machine::DisplayKind d) {
  constexpr const char* kNames[] = {"EGA or VGA", "colour 40x25", "colour 80x25", "monochrome"};
  return kNames[static_cast<uint8_t>(d) % 4];
}

// What an image holds now, as cmos shows it.
std::string setup_lines(const std::vector<uint8_t>& b) {
  char line[160];
  std::string out;
  // Memory sizes are stored low byte first: 80h at 15h and 02h at 16h give 0280h, 640 KiB. The
  // highest index used in this function is 2Fh, so the smallest image, 64 bytes, is long enough.
  const auto word = [&b](int at) { return unsigned{b[at]} | (unsigned{b[at + 1]} << 8); };
  // Register 10h holds drive A in its high nibble and B in its low one; the display is in bits 4
  // and 5 of 14h.
  std::snprintf(line, sizeof line,
                "Diskettes        A: %s, B: %s\nMemory           %u KiB base, %u KiB extended\n"
                "Display          %s\n",
                diskette_text(static_cast<machine::DisketteType>(b[0x10] >> 4)),
                diskette_text(static_cast<machine::DisketteType>(b[0x10] & 15)), word(0x15),
                word(0x17), display_text(static_cast<machine::DisplayKind>((b[0x14] >> 4) & 3)));
  out += line;
  const auto type = [&b](int d) {
    // Register 12h has a nibble for each drive, drive 0 in the high one. 15 means that the type is
    // in a byte of its own, 19h or 1Ah: F0h at 12h with 47 at 19h makes drive 0 type 47 and drive
    // 1 type 0.
    const unsigned nibble = d == 0 ? b[0x12] >> 4 : b[0x12] & 15u;
    return nibble == 15 ? unsigned{b[0x19 + d]} : nibble;
  };
  if (type(0) == 0 && type(1) == 0) {
    out += "Fixed disks      none (cmos FILE --set-type 0=N installs one)\n";
  } else {
    std::snprintf(line, sizeof line, "Fixed disks      drive 0 type %u, drive 1 type %u\n", type(0),
                  type(1));
    out += line;
  }
  // The checksum is stored high byte first, unlike the memory sizes, so the two bytes are printed
  // in the order they stand.
  std::snprintf(line, sizeof line, "Checksum         %s (2Eh/2Fh hold %02X%02X)\n",
                machine::cmos_checksum_ok(b) ? "valid" : "INVALID", unsigned{b[0x2E]},
                unsigned{b[0x2F]});
  return out + line;
}

}  // namespace

// Either moves a setup into an image that is there or, with --new, builds a complete one and
// writes it to a file. Both build the bytes in memory first, so a setup that does not fit is
// refused before the target is changed.
int cmos_setup_command(const cli::CmosToolOptions& o, const runner::HostIo& io) {
  auto fail = [&](const std::string& line, int status = 2) {
    return command_error(io, "cmos", line, status);
  };
  const vm::SetupChoices& c = o.setup_choices;
  const bool chosen = c.any();
  // cmos_command calls this only when --new, --for, --copy-setup or a setup choice is given. The
  // checks here refuse --for and the choices without --new, so past them a run without --new must
  // have --copy-setup.
  if (o.new_setup && o.setup_for.empty())
    return fail("--new needs --for EMULATOR[:MACHINE]: the emulator whose setup it writes");
  if (!o.new_setup && !o.setup_for.empty()) return fail("--for goes with --new");
  if (!o.new_setup && chosen) return fail("--diskettes, --memory and --display go with --new");
  if (o.yes && !o.new_setup) return fail("--yes goes with --fix-checksum or --new");
  if (!o.rom.empty() || !o.rom_even.empty() || !o.option_roms.empty() || o.machine)
    return fail("--new and --copy-setup take no ROM options: a setup is the same for any BIOS");
  if (o.operands.size() > 1) return fail("give one CMOS image file or VM folder (try --help)");
  if (!o.new_setup && o.operands.empty())
    return fail("give the CMOS image file that takes the setup (try --help)");

  std::vector<uint8_t> from;
  // The source is read before the target is opened; an unusable source ends the command with the
  // target untouched. Since read_image accepts only the sizes of a CMOS image, from is empty
  // exactly when no copy is asked for.
  if (!o.copy_setup.empty()) {
    machine::Result<std::vector<uint8_t>> read = read_image(o.copy_setup);
    if (!read) return fail(std::string("--copy-setup ").append(read.error().message()));
    from = std::move(*read);
  }

  if (!o.new_setup) {
    // Into an image that is there: only its registers 10h-2Dh and the checksum change.
    const std::string& file = o.operands.front();
    struct stat st {};
    // Only a missing file gets this advice; other errors are left to CmosImage::open.
    if (::stat(file.c_str(), &st) != 0 && errno == ENOENT)
      return fail(file +
                  ": no such file (--copy-setup changes an image that is there; --new "
                  "--for EMULATOR makes one)");
    machine::Result<machine::CmosImage::Opened> image = machine::CmosImage::open(file);
    if (!image) return fail(image.error().message());
    // An image that opens with a warning is not written to, here as in the other changes of the
    // command.
    if (!image->warning.empty()) return fail(image->warning + ": nothing changed");
    // A copy to work on: the file keeps its contents until save, so a refusal by copy_cmos_setup
    // changes nothing.
    std::vector<uint8_t> bytes = image->image->bytes();
    if (const std::string why = machine::copy_cmos_setup(from, bytes); !why.empty())
      return fail("--copy-setup " + o.copy_setup + ": " + why + "; nothing changed");
    if (machine::Result<void> saved = image->image->save(bytes); !saved)
      return fail(saved.error().message(), 1);
    std::string out = "Setup copied from ";
    out.append(printable(o.copy_setup))
        .append(" into ")
        .append(image->image->path())
        .append(" (registers 10h-2Dh), ")
        .append(std::to_string(bytes.size()))
        .append(" bytes\n")
        .append(setup_lines(bytes));
    // The image is saved by now, so the message says so although the status is 1.
    if (const auto written = runner::write_checked(io.out, out); !written)
      return fail(written.error()
                      .message()
                      .append("; all the same, the setup is copied into ")
                      .append(file),
                  1);
    return 0;
  }

  std::string why;
  // Gives no setup for a text it cannot use and leaves the reason in why.
  std::optional<vm::NewSetup> setup = vm::setup_for(o.setup_for, now(), why);
  if (!setup) return fail("--for " + o.setup_for + ": " + why);
  // Applied before the check that follows, so that the user's choices are checked together with
  // the rest of the setup.
  vm::apply_choices(c, *setup);
  if (why = machine::cmos_setup_problem(setup->setup); !why.empty())
    return fail("the new setup cannot be written: " + why);
  std::vector<uint8_t> bytes = machine::cmos_setup_contents(setup->setup);
  // Goes over the registers just built. The parser refuses --diskettes, --memory and --display
  // beside --copy-setup, so no choice of the user is lost here.
  if (!from.empty()) {
    if (why = machine::copy_cmos_setup(from, bytes); !why.empty())
      return fail("--copy-setup " + o.copy_setup + ": " + why + "; nothing written");
  }

  // FILE, or the emulator's file in the VM folder FILE (the current one without FILE).
  std::string given = o.operands.empty() ? "." : o.operands.front();
  std::string path = given;
  // Without an operand the current folder is meant. An operand that is not an existing folder is
  // taken as the file's own path, which need not exist yet.
  const bool in_folder = o.operands.empty() || is_dir(given);
  if (in_folder) {
    machine::Result<std::string> p = vm::setup_path_in(given, *setup);
    if (!p) return fail(p.error().message());
    path = *p;
    if (o.operands.empty()) {  // named as from the current folder
      // Drops the "./" that comes from using "." as the folder: "./nvr/a.nvr" becomes "nvr/a.nvr".
      // given is emptied to match, so that make_folders starts at the beginning of path.
      path.erase(0, 2);
      given.clear();
    }
  }
  struct stat st {};
  // lstat looks at the name itself, so a link counts as there even when what it points to is
  // missing.
  const bool there = ::lstat(path.c_str(), &st) == 0;
  if (there && !o.yes)
    return fail(path + ": is there already; --new replaces it only with --yes (nothing changed)");
  // Comes after the refusal above, so that a refused run leaves no new folders behind. For a path
  // given as a file no folders are made.
  if (in_folder) {
    if (why = make_folders(given, path); !why.empty()) return fail(why, 1);
  }
  machine::Result<machine::CmosImage::Opened> image = machine::CmosImage::open(path, bytes);
  if (!image) return fail(image.error().message());
  if (!image->warning.empty()) return fail(image->warning + ": nothing changed");
  // open made no new file, so one was there. Without --yes it must have come after the lstat above
  // and is left alone; with --yes it is replaced by the new contents.
  if (!image->image->created()) {
    if (!o.yes) return fail(path + ": appeared while the setup was made; nothing changed");
    if (machine::Result<void> saved = image->image->save(bytes, true); !saved)
      return fail(saved.error().message(), 1);
  }
  std::string out = "New setup written: ";
  out.append(image->image->path())
      .append(", ")
      .append(std::to_string(bytes.size()))
      .append(" bytes, for ")
      .append(o.setup_for);
  // The name the emulator reads is added only when the setup has one.
  if (!setup->file.empty())
    out.append(" (")
        .append(vm::emulator_name(setup->emulator))
        .append(" reads ")
        .append(setup->file)
        .append(")");
  out.append("\n").append(setup_lines(bytes));
  // The file is in place by now, so a failed report names it and returns 1 without undoing
  // anything.
  if (const auto written = runner::write_checked(io.out, out); !written)
    return fail(
        written.error().message().append("; all the same, the setup is written to ").append(path),
        1);
  return 0;
}

}  // namespace gm::commands
