// Command-line parsing: every option is checked here, before any file is opened.
#include "host/options.h"

#include <charconv>
#include <string_view>

#include "host/headless.h"

#ifndef GM_VERSION
// Used when the build defines no version. It must be a string literal, because version_text joins
// it to its neighbours at compile time.
#define GM_VERSION "unknown"
#endif

namespace gm::host {
namespace {

// Parses the whole of text as a number in base; nullopt when anything is left over.
std::optional<long> whole_number(std::string_view text, int base) {
  long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars would accept a minus sign, so signs are refused first and a result is never
  // negative.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  auto [ptr, ec] = std::from_chars(first, last, value, base);
  // Stopping early is a failure too: "12x" in base 10 stops at the x, and so does "0xC000" in base
  // 16. A value too large for long sets ec.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

// The error text for --delay-ms repeats this limit in words, so the two must change together.
constexpr long kMaxDelayMs = 10000;

}  // namespace

// Goes through the arguments once, left to right, and stops at the first error. A repeated option
// replaces its earlier value, except --option-rom, which adds one ROM each time.
ParsedOptions parse_options(std::span<const char* const> args) {
  ParsedOptions out;
  Options& o = out.options;
  bool have_rom = false, have_pair = false;
  std::size_t i = 0;

  // Returns a copy of out with the error set. Options read before the error are still in it, so a
  // caller must look at error first.
  auto fail = [&](std::string message) {
    out.error = std::move(message);
    return out;
  };

  while (i < args.size()) {
    const std::string_view opt = args[i++];
    // i is already past the option's name, so this asks whether n more arguments follow. With
    // "--rom-pair a", i is 1 and 1 + 2 exceeds 2, so it fails.
    auto need = [&](std::size_t n) { return i + n <= args.size(); };
    auto missing = [&] { return "option " + std::string(opt) + " needs an argument"; };

    // Help and version return at once: later arguments are not looked at, while an error in an
    // earlier one has already ended the parse.
    if (opt == "-h" || opt == "--help") {
      out.action = Action::help;
      return out;
    }
    if (opt == "--version") {
      out.action = Action::version;
      return out;
    }
    if (opt == "--rom-pair") {
      if (!need(2)) return fail("option --rom-pair needs two arguments (EVEN ODD)");
      o.rom_even = args[i++];
      o.rom_odd = args[i++];
      have_pair = true;
      continue;
    }
    // Checked before the argument is asked for, so a misspelt last option is called unknown and
    // not short of an argument. A new option with one argument must be added both here and in the
    // chain below; named only here, it would be accepted and its argument dropped.
    if (opt != "--rom" && opt != "--option-rom" && opt != "--cmos" && opt != "--machine" &&
        opt != "--video" && opt != "--printer" && opt != "--delay-ms" && opt != "--keys" &&
        opt != "--screen" && opt != "--screen-attrs") {
      return fail("unknown option " + std::string(opt) + " (try --help)");
    }
    if (!need(1)) return fail(missing());
    // The next argument is taken whatever it looks like: in "--rom --cmos", "--cmos" is the file
    // name.
    const std::string_view arg = args[i++];
    const std::string prefix = std::string(opt) + " " + std::string(arg) + ": ";

    if (opt == "--rom") {
      o.rom = arg;
      have_rom = true;
    } else if (opt == "--option-rom") {
      const auto at = arg.rfind('@');
      if (at == std::string_view::npos || at == 0)
        return fail(prefix + "expected FILE@SEG, e.g. video.bin@C000");
      const auto seg = whole_number(arg.substr(at + 1), 16);
      // An empty segment, as in "video.bin@", arrives as nullopt and is refused here. The upper
      // bound also makes the cast to uint16_t lossless.
      if (!seg || *seg < 0xC000 || *seg > 0xEFFF)
        return fail(prefix + "the segment must be hexadecimal, C000 to EFFF");
      o.option_roms.push_back({std::string(arg.substr(0, at)), static_cast<uint16_t>(*seg)});
    } else if (opt == "--cmos") {
      if (arg.empty()) return fail("option --cmos needs a file name");
      o.cmos = arg;
    } else if (opt == "--machine") {
      o.machine = machine::parse_machine_kind(arg);
      if (!o.machine)
        return fail(prefix +
                    "unknown machine (pc, xt, pcjr, at, xt286, ps2-30, ps2-50, ps2-60, "
                    "ps2-80, convertible)");
    } else if (opt == "--video") {
      if (arg != "2" && arg != "3" && arg != "7")
        return fail(prefix + "not a text mode (2, 3 or 7)");
      // Only the single digits 2, 3 and 7 get this far, so '7' - '0' gives 7.
      o.video_mode = static_cast<uint8_t>(arg[0] - '0');
    } else if (opt == "--printer") {
      if (arg.empty()) return fail("option --printer needs a file name");
      o.printer = arg;
    } else if (opt == "--delay-ms") {
      const auto ms = whole_number(arg, 10);
      // No lower bound is needed, as whole_number refuses signs: 0 and 10000 pass, 10001 does not.
      if (!ms || *ms > kMaxDelayMs) return fail(prefix + "expected milliseconds, 0 to 10000");
      o.delay_ms = static_cast<int>(*ms);
    } else if (opt == "--keys") {
      // The script is translated now, so an unknown key name is reported before any file is
      // opened.
      auto parsed = parse_key_script(arg);
      if (!parsed.error.empty()) return fail("--keys: " + parsed.error);
      o.keys = std::move(parsed.bytes);
    } else if (opt == "--screen") {
      // A lone "-" is stored as it stands, like a file name.
      if (arg.empty()) return fail("option --screen needs a file name or -");
      o.screen = arg;
    } else if (opt == "--screen-attrs") {
      if (arg.empty()) return fail("option --screen-attrs needs a file name or -");
      o.screen_attrs = arg;
    }
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (have_rom && have_pair) return fail("--rom and --rom-pair cannot be used together");
  return out;
}

// The segment range, machine names and video modes are written out here as well as in the checks
// above, so a change to one needs the other.
std::string usage_text() {
  return "Usage: geomatch [OPTIONS]\n"
         "Finds the BIOS drive type that fits a Quorvex hard disk best, on an emulated PC/AT.\n"
         "\n"
         "  --rom FILE               system BIOS image, mapped so that it ends at FFFFFh\n"
         "                           (a larger image: its last 128 KiB)\n"
         "  --rom-pair EVEN ODD      one BIOS split over two chips; EVEN holds the bytes at\n"
         "                           even addresses\n"
         "  --option-rom FILE@SEG    an adapter ROM at segment SEG (hex, C000 to EFFF)\n"
         "  --cmos FILE              CMOS image: raw register bytes, 64 to 65536 of them, as PC\n"
         "                           emulators keep them; created with the default contents if\n"
         "                           missing; every change is saved at once (stop the emulator\n"
         "                           that owns the file first)\n"
         "  --machine NAME           answer of the system-configuration service: pc, xt, pcjr,\n"
         "                           at, xt286, ps2-30, ps2-50, ps2-60, ps2-80, convertible\n"
         "  --video MODE             text mode at start: 3 (colour, default), 2, or 7\n"
         "                           (monochrome)\n"
         "  --printer FILE           where printer output goes (default: geomatch.prn,\n"
         "                           appended)\n"
         "  --delay-ms N             length of one delay unit in milliseconds\n"
         "  --keys KEYS              headless: type KEYS, stop when they run out; <Enter>,\n"
         "                           <Esc>, <Tab>, <Bksp>, <Up>, <Down>, <Left>, <Right>,\n"
         "                           <PgUp>, <PgDn>, <Home>, <End>, <Ins>, <Del>, <F1>-<F10>\n"
         "                           for special keys, << for a <\n"
         "  --screen FILE            headless: at the stop, write the screen's 25 rows of 80\n"
         "                           characters as UTF-8 lines to FILE (- for standard output)\n"
         "  --screen-attrs FILE      headless: at the stop, write 25 rows of 80 attributes,\n"
         "                           each two hexadecimal digits, to FILE (- for standard\n"
         "                           output)\n"
         "  -h, --help               show this help\n"
         "  --version                show the version\n"
         "\n"
         "Exit status: 0 when the program ended or the key script ran out, 2 for unusable\n"
         "options or input files, 1 for anything else.\n";
}

std::string version_text() { return "geomatch " GM_VERSION "\n"; }

}  // namespace gm::host
