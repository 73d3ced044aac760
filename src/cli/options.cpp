// Command-line parsing and the help, both made from the options' table (option_table.cpp):
// every option is checked before any file is opened.
#include "cli/options.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string_view>

#include "cli/option_table.h"

#ifndef GM_VERSION
// Stands in when the build defines no version. version_text joins it with neighbouring string
// literals, so a replacement has to be a quoted literal too.
#define GM_VERSION "unknown"
#endif
#ifndef GM_DOC_DIR
// Used only by literal concatenation, here and in manual_path, so the build has to pass it with
// its quotes.
#define GM_DOC_DIR "/usr/local/share/doc/geomatch"
#endif
#ifndef GM_SOURCE_DOC
#define GM_SOURCE_DOC GM_DOC_DIR "/GEOMATCH.DOC"
#endif

namespace gm::cli {
namespace {

// Where a command does something else with an option than the full-screen program, its help
// says so: the sentence for the option in the commands whose groups include command.
constexpr struct {
  // Compared with OptionSpec::name, so it is spelled as in the table; a short name here would
  // match nothing.
  std::string_view name;
  // options_help tests this bit against the groups it was called with. --json has two rows with
  // different bits; if a call passed both, the later row would win, as the loop there does not
  // stop at a match.
  unsigned command;
  std::string_view help;
} kHelpIn[] = {
    {"--cmos", kReportOptions,
     "CMOS image whose drive types the report shows (64, 128, 256 or 512 bytes); it is only "
     "read: a missing file is refused, none is created"},
    {"--json", kScanOptions,
     "write one JSON object a line (the schema is in the README) instead of the table"},
    {"--rom", kCmosToolOptions,
     "system BIOS image whose table gives the types' geometry and the types --set-type may "
     "install (without ROM options: the built-in AT compatible's)"},
    {"--disk-image", kVmOptions, "MAME: the disk image given on its command line"},
    {"--json", kVmOptions, "write the answer as one JSON object (the schema is in the README)"},
    {"--machine", kCmosToolOptions,
     "answer of the system-configuration service (drive types of PS/2 models are not "
     "installed): {}"},
};

// Options that exclude each other.
constexpr std::pair<std::string_view, std::string_view> kExclusive[] = {
    {"--rom", "--rom-pair"},         {"--keys", "--keys-file"},
    {"--model", "--geometry"},       {"--model", "--disk-image"},
    {"--geometry", "--disk-image"},  {"--set-type", "--set-user"},
    {"--new", "--set-type"},         {"--new", "--set-user"},
    {"--new", "--fix-checksum"},     {"--copy-setup", "--set-type"},
    {"--copy-setup", "--set-user"},  {"--copy-setup", "--fix-checksum"},
    {"--copy-setup", "--diskettes"}, {"--copy-setup", "--memory"},
    {"--copy-setup", "--display"},   {"--install", "--setup"}};

// The groups whose fields an options type has: only their options can be set in it.
unsigned groups_of(const OptionFields& f) {
  // --help and --version need no options struct of their own, so their group is there for every
  // type.
  unsigned groups = kInfoOptions;
  if (f.pc) groups |= kPcOptions;
  // cmos_size lies in CmosOptions, so both bits follow from the one pointer. Whether a command
  // takes --cmos-size is decided by the groups its caller passes.
  if (f.cmos) groups |= kCmosOptions | kCmosCreateOptions;
  if (f.run) groups |= kRunOptions;
  if (f.report) groups |= kReportOptions;
  // ReportOptions and VmOptions have a json field as well and get this bit too; the caller's
  // groups, masked with this result in parse_into, keep scan's entry out of their options.
  if (f.json) groups |= kScanOptions;
  if (f.cmos_tool) groups |= kCmosToolOptions;
  if (f.vm) groups |= kVmOptions;
  if (f.setup) groups |= kSetupOptions;
  if (f.operands) groups |= kOperands;
  return groups;
}

// Counts the names in args by their spaces: "EVEN ODD" has one space and gives 2. The names must
// therefore be separated by exactly one space, with none at the ends.
std::size_t arg_count(const OptionSpec& spec) {
  if (spec.args.empty()) return 0;
  std::size_t n = 1;
  for (char ch : spec.args) n += ch == ' ';
  return n;
}

// Returns the first entry in table order that matches within groups, so one name may stand in the
// table once for each command. The test for an empty typed is needed because an option without a
// short name has an empty short_name, which an empty argument would equal.
const OptionSpec* find_option(std::string_view typed, unsigned groups) {
  for (const OptionSpec& spec : option_table())
    if ((spec.group & groups) && (typed == spec.name || typed == spec.short_name) && !typed.empty())
      return &spec;
  return nullptr;
}

// Names the option as the user typed it, short or long. For args "EVEN ODD" the end is "needs two
// arguments (EVEN ODD)". kCounts is indexed by arg_count and ends at three: an option with four
// arguments needs another entry.
std::string missing_arguments(const OptionSpec& spec, std::string_view typed) {
  const std::string option(typed);
  if (arg_count(spec) == 1) return "option " + option + " needs an argument";
  constexpr std::string_view kCounts[] = {"", "", "two", "three"};
  return "option " + option + " needs " + std::string(kCounts[arg_count(spec)]) + " arguments (" +
         std::string(spec.args) + ")";
}

// Leaves 80 - 27 = 53 columns for the sentences; wrap does not split words, so a longer word would
// run past kLineWidth.
constexpr std::size_t kHelpColumn = 27;  // where the help sentences start
constexpr std::size_t kLineWidth = 80;   // no line of the help is longer

// Appends text to out, its words wrapped to lines of at most kLineWidth; every line but the
// first starts at indent. "(- for" stays on one line.
void wrap(std::string& out, std::string_view text, std::size_t indent) {
  // The width of the unfinished last line of out. Without any newline rfind gives npos, and npos +
  // 1 wraps to 0, so the whole string counts as that line.
  std::size_t column = out.size() - (out.rfind('\n') + 1);
  while (!text.empty()) {
    std::size_t end = text.find(' ');
    if (end != std::string_view::npos && text.substr(0, end) == "(-") end = text.find(' ', end + 1);
    const std::string_view word = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // At or before the indent nothing has been written on this line yet, so the word gets no space
    // before it and is not moved to another line, even if it is too long.
    const bool line_start = column <= indent;
    // The 1 is the space before the word: at column 70 a word of 9 characters ends at 80 and
    // stays, one of 10 goes to the next line.
    if (!line_start && column + 1 + word.size() > kLineWidth) {
      out.append("\n").append(indent, ' ');
      column = indent;
    } else if (!line_start) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
  }
  out += '\n';
}

}  // namespace

// Works from left to right and calls each option's setter at once, so after an error the fields
// hold what the earlier options set. fields.action must not be null; it is read after every
// setter.
std::string parse_into(std::span<const char* const> args, unsigned groups,
                       const OptionFields& fields) {
  // Setters write through the pointers in fields. Dropping the groups whose pointer is null makes
  // their options unknown, so that no setter of such a group is called; it also turns off operands
  // when there is no list for them.
  groups &= groups_of(fields);
  std::vector<std::string_view> seen;

  for (std::size_t i = 0; i < args.size();) {
    const std::string_view typed = args[i++];
    // A lone "-" and an empty argument count as operands. Without kOperands they go on to
    // find_option and are refused as unknown options.
    if ((groups & kOperands) && (typed.empty() || typed.front() != '-' || typed == "-")) {
      fields.operands->emplace_back(typed);
      continue;
    }
    const OptionSpec* spec = find_option(typed, groups);
    if (!spec) return "unknown option " + std::string(typed) + " (try --help)";
    const std::size_t n = arg_count(*spec);
    // i is at most args.size() here, so the unsigned subtraction cannot wrap.
    if (args.size() - i < n) return missing_arguments(*spec, typed);
    // An option where an argument should be: the argument was left out ("--rom-pair X --cmos
    // F" would take --cmos as ODD).
    for (std::size_t a = i; a < i + n; ++a)
      if (find_option(args[a], kAnyOptions) != nullptr)
        return missing_arguments(*spec, typed) + ", and " + std::string(args[a]) + " is an option";
    // The views point into the caller's strings; nothing is copied. The check above looked in all
    // commands' options, so an argument spelled like another command's option has been refused as
    // well.
    Given given{typed,
                {args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + n)}};
    i += n;
    if (std::string reason = spec->set(fields, given); !reason.empty()) return reason;
    // --help or --version ends the parse with success: what follows is not looked at and the
    // exclusions are not checked. An unknown option before it is still reported, since it is
    // reached first.
    if (*fields.action != Action::run) return {};
    // The table's name is kept, not the typed one, so that a short name also matches kExclusive.
    seen.push_back(spec->name);
  }
  auto was_given = [&](std::string_view name) {
    for (std::string_view s : seen)
      if (s == name) return true;
    return false;
  };
  // Checked after the loop, so the order on the command line does not matter. The first matching
  // row is reported, with the names in the row's order. Giving one option twice is no conflict
  // here.
  for (const auto& [a, b] : kExclusive)
    if (was_given(a) && was_given(b))
      return std::string(a) + " and " + std::string(b) + " cannot be used together";
  return {};
}

std::string options_help(unsigned groups) {
  std::string out;
  for (const OptionSpec& spec : option_table()) {
    if (!(spec.group & groups)) continue;
    std::string head("  ");
    head.append(spec.short_name).append(spec.short_name.empty() ? "" : ", ").append(spec.name);
    head.append(spec.args.empty() ? "" : " ").append(spec.args);
    // 0 marks a head that leaves no space before the help column. A head of 20 characters is
    // followed by 7 spaces; one of 27 or more gets a line of its own and the next line starts with
    // 27 spaces.
    const std::size_t used = head.size() < kHelpColumn ? head.size() : 0;
    if (used == 0) head += '\n';  // too long for its column: the help starts on the next line
    out.append(head).append(kHelpColumn - used, ' ');
    std::string help(spec.help);
    for (const auto& in : kHelpIn)
      if (in.name == spec.name && (groups & in.command)) help = in.help;
    // Done after the sentence may have been replaced, because a sentence of kHelpIn can have a
    // "{}" too, and before wrap, so that the inserted names are wrapped with the rest. Only the
    // first "{}" is filled.
    if (const std::size_t at = help.find("{}"); spec.values && at != std::string::npos)
      help.replace(at, 2, spec.values());
    wrap(out, help, kHelpColumn);
  }
  return out;
}

namespace {

// GEOMATCH.DOC where it is installed, or in the source tree of a build that is not installed.
std::string manual_path() {
  for (const char* path : {GM_DOC_DIR "/GEOMATCH.DOC", GM_SOURCE_DOC}) {
    std::error_code ec;
    // With the error_code overload a path that cannot be examined counts as not found instead of
    // throwing.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  // With neither file there, the help still names the place of installation.
  return GM_DOC_DIR "/GEOMATCH.DOC";
}

}  // namespace

std::string usage_text() {
  return "Usage: geomatch [OPTIONS]\n"
         "       geomatch COMMAND [OPTIONS]   (COMMAND: report, scan, cmos, vm)\n"
         "Finds which BIOS drive type fits a Quorvex hard disk best, on an emulated PC/AT.\n"
         "\n" +
         options_help(kAllOptions) +
         "\n"
         "Commands (geomatch COMMAND --help for their options):\n"
         "  report  what the screens find for one machine and drive, as text or JSON\n"
         "  scan    the report of every BIOS image in files and folders, one line each\n"
         "  cmos    show a CMOS image's drive types and checksum; install a type\n"
         "  vm      an emulator's VM: its BIOS, CMOS file and disks, and their types\n"
         "\n"
         "Keys: c goes on from the title screens and the system check (o there forces AT\n"
         "mode); in the main menu 1 to 4, or Up, Down and Enter, choose, F1 shows help and\n"
         "Esc leaves; in the model browser Up, Down, PgUp, PgDn, Home and End choose a\n"
         "model, Enter shows its installation note, 0 and 1 install its best type as the\n"
         "CMOS type of drive 0 or drive 1 (after two questions), Esc goes back.\n"
         "\n"
         "Exit status: 0 when the program ended or the key script ran out, 2 for unusable\n"
         "options or input files (or no usable terminal), 1 for anything else; 128 + N\n"
         "when signal N ended the run (130 for Ctrl-C).\n"
         "\n"
         "The user's manual, GEOMATCH.DOC:\n  " +
         manual_path() +
         "\n"
         "The reference: man geomatch\n";
}

std::string version_text() { return "geomatch " GM_VERSION "\n"; }

}  // namespace gm::cli
