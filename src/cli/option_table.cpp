// The options' table and the setters that check each option's arguments, before any file is
// opened.
#include "cli/option_table.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <string_view>

#include "frontends/key_script.h"
#include "machine/keys.h"

namespace gm::cli {
namespace {

// Parses the whole of text as a number in base; nullopt when anything is left over.
std::optional<long> whole_number(std::string_view text, int base) {
  // The result is never negative, which lets the setters test mostly upper limits. A value too
  // large for long is refused as well, and base 16 takes "C000" but not "0xC000", because parsing
  // stops at the x.
  long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars would accept a minus sign, so signs are refused by hand.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  auto [ptr, ec] = std::from_chars(first, last, value, base);
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

// The parts of text between slashes: "615/4/17" gives 615, 4 and 17.
std::vector<std::string_view> slash_parts(std::string_view text) {
  std::vector<std::string_view> parts;
  // There is always at least one part, and empty parts are kept: "615//17" gives "615", "" and
  // "17", and whole_number then refuses the empty one. The parts are views into text, so they must
  // not outlive it.
  for (std::size_t from = 0;;) {
    const auto slash = text.find('/', from);
    // Without a further slash the count is npos, which makes substr take the rest of the text.
    parts.push_back(text.substr(from, slash == std::string_view::npos ? slash : slash - from));
    if (slash == std::string_view::npos) return parts;
    from = slash + 1;
  }
}

// The error message and the range test of --delay-ms must agree, and the message spells this limit
// out by hand, so change both together.
constexpr long kMaxDelayMs = 10000;

std::string joined(const std::vector<std::string_view>& names) {
  std::string text;
  for (std::string_view name : names) text += (text.empty() ? "" : ", ") + std::string(name);
  return text;
}

constexpr const char* kGeometryShape =
    "expected CYLINDERS/HEADS/SECTORS[/PRECOMP], e.g. 615/4/17/300";

// Reads CYLINDERS/HEADS/SECTORS[/PRECOMP] from parts into geo; the reason they are unusable, or
// empty.
std::string read_geometry(const Given& g, std::span<const std::string_view> parts,
                          GeometryArg& geo) {
  // Three or four parts are allowed. A caller with a longer form, such as --set-user, has to cut
  // its list down before the call.
  if (parts.size() < 3 || parts.size() > 4) return g.about() + kGeometryShape;
  const auto c = whole_number(parts[0], 10), h = whole_number(parts[1], 10),
             s = whole_number(parts[2], 10);
  if (!c || !h || !s) return g.about() + kGeometryShape;
  if (*c < 1 || *c > 65535) return g.about() + "cylinders must be 1 to 65535";
  if (*h < 1 || *h > 255) return g.about() + "heads must be 1 to 255";
  if (*s < 1 || *s > 255) return g.about() + "sectors per track must be 1 to 255";
  // -1 stands for no precompensation. geo is filled before the fourth part is checked, so after an
  // error its content must not be used; the callers return at once and drop their local copy.
  geo = GeometryArg{static_cast<unsigned>(*c), static_cast<unsigned>(*h), static_cast<unsigned>(*s),
                    -1};
  // "-1" is compared as text because whole_number refuses any sign. "615/4/17/300" stores 300,
  // "615/4/17/-1" keeps the -1 set above, and "615/4/17/" is refused for its empty fourth part.
  if (parts.size() == 4 && parts[3] != "-1") {
    const auto w = whole_number(parts[3], 10);
    if (!w || *w > 32767) return g.about() + "precompensation must be 0 to 32767, or -1 for none";
    geo.wpc = static_cast<int>(*w);
  }
  return {};
}

// Handed to the --machine row as a function, so the help draws on the same list of names that the
// row's error message prints.
std::string machine_names() { return joined(machine::machine_kind_names()); }

// The special keys as the help names them, the function keys as one range: "<Enter>, <Esc>,
// ..., <F1>-<F10>".
std::string key_names() {
  std::string out, first_fn, last_fn;
  for (const machine::Key& k : machine::kKeys) {
    // Function keys are F followed by a digit from 1 to 9, which covers "F10" too. They are held
    // back from the list and only the first and last seen are kept, so kKeys must hold them in
    // rising order without gaps for the printed range to be true.
    if (k.name.size() >= 2 && k.name[0] == 'F' && k.name[1] >= '1' && k.name[1] <= '9') {
      if (first_fn.empty()) first_fn = k.name;
      last_fn = k.name;
      continue;
    }
    out.append(out.empty() ? "" : ", ").append("<").append(k.name).append(">");
  }
  // The range goes at the end, wherever the function keys stand in kKeys, and is left out when
  // there are none.
  if (!first_fn.empty())
    out.append(", <").append(first_fn).append(">-<").append(last_fn).append(">");
  return out;
}

// A file-name argument, refused when empty.
std::string set_file(std::string& field, const Given& g, std::string_view what = "a file name") {
  // The parameter what names the expected thing in the message, so that the same check serves
  // files, folders and model codes. Only emptiness is tested: whether the file exists is not
  // looked at here.
  if (g.arg().empty()) return "option " + std::string(g.option) + " needs " + std::string(what);
  field = g.arg();
  return {};
}

// clang-format off
constexpr OptionSpec kOptions[] = {
    {"--rom", "", "FILE", kPcOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.pc->rom, g); },
     "system BIOS image, mapped so that it ends at FFFFFh (a larger image: its last 128 KiB)"},
    {"--rom-pair", "", "EVEN ODD", kPcOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       // Both names are checked before either is stored, so a refused pair leaves the fields as
       // they were. The row relies on being given two arguments.
       if (g.args[0].empty() || g.args[1].empty())
         return "option --rom-pair needs two file names (EVEN ODD)";
       f.pc->rom_even = g.args[0];
       f.pc->rom_odd = g.args[1];
       return {};
     },
     "one BIOS split over two chips; EVEN holds the bytes at even addresses"},
    {"--option-rom", "", "FILE@SEG", kPcOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const std::string_view arg = g.arg();
       const auto at = arg.rfind('@');
       if (at == std::string_view::npos || at == 0)
         return g.about() + "expected FILE@SEG, e.g. video.bin@C000";
       const auto seg = whole_number(arg.substr(at + 1), 16);
       // The limits also guarantee that the segment fits the uint16_t it is cast to below. Nothing
       // after the @ gives no number and is refused here too.
       if (!seg || *seg < 0xC000 || *seg > 0xEFFF)
         return g.about() + "the segment must be hexadecimal, C000 to EFFF";
       // Appended, whereas the setters built on set_file overwrite their field.
       f.pc->option_roms.push_back(
           {std::string(arg.substr(0, at)), static_cast<uint16_t>(*seg)});
       return {};
     },
     "an adapter ROM at segment SEG (hex, C000 to EFFF)"},
    {"--cmos", "", "FILE", kCmosOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.cmos->cmos, g); },
     "CMOS image: raw register bytes, 64, 128, 256 or 512 of them, as PC emulators and real "
     "machines keep them (any other size is refused); created with a valid AT setup if missing; "
     "an installation is saved as one replacement of the file (stop the emulator that owns the "
     "file first); without it CMOS lives in memory only"},
    {"--cmos-size", "", "N", kCmosCreateOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const auto n = whole_number(g.arg(), 10);
       // The accepted sizes are decided by cmos_size_for_new_image; the message below only repeats
       // them and has to be kept in step. The number cannot be negative, so the cast to size_t
       // does not wrap.
       if (!n || !machine::cmos_size_for_new_image(static_cast<std::size_t>(*n)))
         return g.about() + "expected 64, 128, 256 or 512";
       f.cmos->cmos_size = static_cast<std::size_t>(*n);
       return {};
     },
     "size in bytes of a CMOS image that --cmos creates: 64, 128 (default), 256 or 512; an "
     "image that is there keeps its size"},
    {"--machine", "", "NAME", kPcOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       // Stored before it is tested, so a refused name also replaces whatever machine the field
       // held before.
       f.pc->machine = machine::parse_machine_kind(g.arg());
       if (!f.pc->machine)
         return g.about() + "unknown machine (" + joined(machine::machine_kind_names()) + ")";
       return {};
     },
     "answer of the system-configuration service: {}", machine_names},
    {"--video", "", "MODE", kRunOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const std::string_view arg = g.arg();
       // The whole text is compared, so "03" and "3 " are refused. That leaves exactly one digit,
       // and the subtraction below turns '7' into 7.
       if (arg != "2" && arg != "3" && arg != "7") return g.about() + "not a text mode (2, 3 or 7)";
       f.run->video_mode = static_cast<uint8_t>(arg[0] - '0');
       return {};
     },
     "text mode at start: 3 (colour, default), 2, or 7 (monochrome)"},
    {"--printer", "", "FILE", kRunOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.run->printer, g); },
     "where printer output goes (default: geomatch.prn, appended)"},
    {"--delay-ms", "", "N", kRunOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const auto ms = whole_number(g.arg(), 10);
       // No lower limit is tested because whole_number already refuses a sign; 0 is allowed.
       if (!ms || *ms > kMaxDelayMs) return g.about() + "expected milliseconds, 0 to 10000";
       f.run->delay_ms = static_cast<int>(*ms);
       return {};
     },
     "length of one delay unit in milliseconds"},
    {"--keys", "", "KEYS", kRunOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       // The script is parsed in full here, so a mistake in it is reported while the options are
       // read. --keys-file stores only the name, and its content is not parsed by its setter.
       auto parsed = frontends::parse_key_script(g.arg());
       if (!parsed) return std::string("--keys: ").append(parsed.error().message());
       f.run->keys = std::move(*parsed);
       return {};
     },
     "headless: type KEYS, stop when they run out; {} for special keys, << for a <",
     key_names},
    {"--keys-file", "", "FILE", kRunOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.run->keys_file, g); },
     "headless: the key script (as --keys takes it) read from FILE"},
    {"--screen", "", "FILE", kRunOptions,
     [](const OptionFields& f, const Given& g) {
       // The - for standard output is stored like any file name; this setter gives it no special
       // treatment.
       return set_file(f.run->screen, g, "a file name or -");
     },
     "headless: at the stop, write the screen's 25 rows of 80 characters as UTF-8 lines to FILE "
     "(- for standard output)"},
    {"--screen-attrs", "", "FILE", kRunOptions,
     [](const OptionFields& f, const Given& g) {
       return set_file(f.run->screen_attrs, g, "a file name or -");
     },
     "headless: at the stop, write 25 rows of 80 attributes, each two hexadecimal digits, to "
     "FILE (- for standard output)"},
    {"--screen-png", "", "FILE", kRunOptions,
     [](const OptionFields& f, const Given& g) {
       return set_file(f.run->screen_png, g, "a file name or -");
     },
     "at the stop, write the screen as a PNG picture of a VGA text screen (720x400) to FILE (- "
     "for standard output)"},
    {"--model", "", "CODE", kReportOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.report->model, g, "a model code"); },
     "the best type for the catalogue models of this code (QX in front may be left out)"},
    {"--geometry", "", "C/H/S[/WPC]", kReportOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const std::vector<std::string_view> parts = slash_parts(g.arg());
       // Filled locally and copied to the options only after every part has passed, so a refused
       // geometry leaves the option unset.
       GeometryArg geo;
       if (std::string why = read_geometry(g, parts, geo); !why.empty()) return why;
       f.report->geometry = geo;
       return {};
     },
     "the best type for a drive of this geometry (PRECOMP: first cylinder written with "
     "precompensation; -1 or left out: none)"},
    {"--interface", "", "NAME", kReportOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const std::string_view arg = g.arg();
       // Exact and case-sensitive: "AT" is refused.
       if (arg != "at" && arg != "mfm" && arg != "rll" && arg != "esdi")
         return g.about() + "expected at, mfm, rll or esdi";
       f.report->interface = arg;
       return {};
     },
     "how the drive of --geometry or --disk-image talks to the BIOS: at (AT-bus, translating "
     "any geometry; the default), mfm, rll or esdi"},
    {"--disk-image", "", "FILE", kReportOptions | kVmOptions,
     [](const OptionFields& f, const Given& g) { return set_file(*f.disk_image, g); },
     "the best type for the geometry of a disk image: a VHD, CHD, VMDK, VDI, HDI or HDX image, "
     "or a raw image with a partition table"},
    {"--json", "", "", kReportOptions | kScanOptions | kVmOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       *f.json = true;
       return {};
     },
     "write JSON (the schema is in the README) instead of text"},
    {"--set-type", "", "DRIVE=N", kCmosToolOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const std::string_view arg = g.arg();
       const auto eq = arg.find('=');
       // Without an = both numbers are missing and the check below refuses the argument. "0=17"
       // gives drive 0 and type 17; "=17" fails on its empty drive.
       const auto d = eq == std::string_view::npos ? std::nullopt : whole_number(arg.substr(0, eq), 10);
       const auto n = eq == std::string_view::npos ? std::nullopt : whole_number(arg.substr(eq + 1), 10);
       if (!d || !n || *d > 1) return g.about() + "expected DRIVE=TYPE, DRIVE 0 or 1, e.g. 0=17";
       // This only keeps the type within one byte. Whether the BIOS has such a type is not tested
       // at this point.
       if (*n > 255) return g.about() + "a drive type is 0 to 255";
       f.cmos_tool->set_type = SetTypeArg{static_cast<int>(*d), static_cast<int>(*n)};
       return {};
     },
     "install drive type N for drive 0 or 1, as the installation dialog does (0: no drive); only "
     "a real type of the BIOS's table that the BIOS accepts"},
    {"--set-user", "", "DRIVE=C/H/S[/WPC[/LZ]]", kCmosToolOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const std::string_view arg = g.arg();
       const auto eq = arg.find('=');
       const auto d = eq == std::string_view::npos ? std::nullopt : whole_number(arg.substr(0, eq), 10);
       // When the = is missing, eq + 1 wraps round to 0 and the whole argument is split. That does
       // no harm, since d is then empty and the next test refuses it.
       const std::vector<std::string_view> parts = slash_parts(arg.substr(eq + 1));
       if (!d || *d > 1 || parts.size() > 5)
         return g.about() + "expected DRIVE=C/H/S[/WPC[/LZ]], DRIVE 0 or 1, e.g. 0=577/7/26/300/576";
       GeometryArg geo;
       // read_geometry takes at most four parts, so a fifth, the landing zone, is kept back. The
       // minimum avoids asking for more parts than there are; fewer than three are refused by
       // read_geometry. "0=577/7/26/300/576" passes on 577, 7, 26 and 300, and 576 is read below.
       const auto first = std::span(parts).first(std::min<std::size_t>(parts.size(), 4));
       if (std::string why = read_geometry(g, first, geo); !why.empty()) return why;
       // The final -1 marks a landing zone that was left out.
       SetUserArg u{static_cast<int>(*d), geo.cyls, geo.heads, geo.spt, geo.wpc, -1};
       // The landing zone is known only by its place, so giving one without precompensation takes
       // a -1 before it: "0=577/7/26/-1/576".
       if (parts.size() == 5) {
         const auto l = whole_number(parts[4], 10);
         if (!l || *l > 32767) return g.about() + "the landing zone must be 0 to 32767";
         u.lzone = static_cast<int>(*l);
       }
       f.cmos_tool->set_user = u;
       return {};
     },
     "install the BIOS's user type for drive 0 or 1 with this geometry, as its setup stores it "
     "(WPC: -1 or left out for none; LZ: the cylinders when left out); only on a BIOS whose "
     "family is known"},
    {"--fix-checksum", "", "", kCmosToolOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       // Only notes the wish. The setters look at their own argument and do not check which
       // options go together.
       f.cmos_tool->fix_checksum = true;
       return {};
     },
     "store the right checksum in 2Eh/2Fh (asks first on a terminal); with --set-type or "
     "--set-user, lets them install into an image whose checksum does not agree"},
    {"--yes", "", "", kCmosToolOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       f.cmos_tool->yes = true;
       return {};
     },
     "with --fix-checksum: store the checksum without asking; with --new: replace a FILE that "
     "is there"},
    {"--new", "", "", kCmosToolOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       f.cmos_tool->new_setup = true;
       return {};
     },
     "write a complete new setup (with --for) into FILE, or into the emulator's file in the VM "
     "folder FILE (the current folder without FILE); a FILE that is there is refused without "
     "--yes"},
    {"--for", "", "EMULATOR[:MACHINE]", kCmosToolOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       std::string why;
       // Called for its verdict alone: the setup it finds is dropped, and only the name is kept
       // once it is known to be valid. On failure why holds the reason for the message.
       if (!vm::setup_for(g.arg(), {}, why)) return g.about() + why;
       f.cmos_tool->setup_for = std::string(g.arg());
       return {};
     },
     "the emulator (86box, pcem, bochs, mame) and its machine whose setup --new writes: the size "
     "and file name it reads, and the diskettes, memory and display of a new VM of it"},
    {"--copy-setup", "", "FROM", kCmosToolOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.cmos_tool->copy_setup, g); },
     "take the setup (registers 10h-2Dh) from the CMOS image FROM, with a fresh checksum: into "
     "FILE, or into the new setup of --new"},
    {"--diskettes", "", "A[,B]", kSetupOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       // Parsed into a local pair, so that a bad second drive does not leave the first one stored.
       std::array<machine::DisketteType, 2> d{};
       if (std::string why = vm::parse_diskettes(g.arg(), d); !why.empty()) return g.about() + why;
       f.setup->setup_choices.diskettes = d;
       return {};
     },
     "the diskette drives of a new setup, each none, 360k, 1.2m, 720k or 1.44m (B: none when "
     "left out)"},
    {"--memory", "", "SIZE", kSetupOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       unsigned kib = 0;
       // The parser returns its complaint and hands the size back through kib; an empty text means
       // success, as with the setters themselves.
       if (std::string why = vm::parse_memory(g.arg(), kib); !why.empty()) return g.about() + why;
       f.setup->setup_choices.memory_kib = kib;
       return {};
     },
     "all the RAM of a new setup, in KiB or with k or m (1664k, 4m), counted as the machine's "
     "POST counts it"},
    {"--display", "", "KIND", kSetupOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       machine::DisplayKind d{};
       if (std::string why = vm::parse_display(g.arg(), d); !why.empty()) return g.about() + why;
       f.setup->setup_choices.display = d;
       return {};
     },
     "the display of a new setup: ega, vga, cga, cga40 or mono"},
    {"--roms", "", "DIR", kVmOptions,
     [](const OptionFields& f, const Given& g) { return set_file(f.vm->roms, g, "a folder name"); },
     "a ROM folder laid out as the VM's emulator keeps it, looked in first"},
    {"--drive", "", "N", kVmOptions,
     [](const OptionFields& f, const Given& g) -> std::string {
       const auto n = whole_number(g.arg(), 10);
       // Tested here so that the field can hold only 0 or 1.
       if (!n || *n < 0 || *n > 1) return g.about() + "the BIOS's fixed disk is 0 or 1";
       f.vm->drive = static_cast<int>(*n);
       return {};
     },
     "only the BIOS's fixed disk N (0 or 1) of the VM"},
    {"--install", "", "", kVmOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       f.vm->install = true;
       return {};
     },
     "install each disk's type into the CMOS file the emulator reads, which must hold a valid "
     "setup (only the type registers, the user type's bytes and the checksum change)"},
    {"--setup", "", "", kVmOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       f.vm->setup = true;
       return {};
     },
     "write a new complete setup with each disk's type into the CMOS file the emulator reads, "
     "where there is none or it holds no valid setup (never over a valid one)"},
    {"--help", "-h", "", kInfoOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       *f.action = Action::help;
       return {};
     },
     "show this help"},
    {"--version", "", "", kInfoOptions,
     [](const OptionFields& f, const Given&) -> std::string {
       *f.action = Action::version;
       return {};
     },
     "show the version"},
};
// clang-format on

static_assert(kAllOptions ==
              (kPcOptions | kCmosOptions | kRunOptions | kInfoOptions | kCmosCreateOptions));

}  // namespace

// The span views a constant table with static lifetime, so callers may keep it for the whole run.
std::span<const OptionSpec> option_table() { return kOptions; }

}  // namespace gm::cli
