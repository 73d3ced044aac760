// The command line: what each option sets, and the one-line reasons for unusable ones.
#include "cli/options.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace gm::cli {
namespace {

// Passes no group mask, so the tests that call this run with the default groups and the default
// options type of parse_options.
ParsedOptions parse(const std::vector<const char*>& args) { return parse_options(args); }

// Names a case in a SCOPED_TRACE. Each argument is followed by a blank, so an empty argument shows
// only as an extra blank.
std::string joined(const std::vector<const char*>& args) {
  std::string s;
  for (const char* a : args) s += std::string(a) + " ";
  return s;
}

TEST(Options, DefaultsWithoutArguments) {
  const auto p = parse({});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.action, Action::run);
  EXPECT_EQ(p.options.video_mode, 3);
  EXPECT_EQ(p.options.printer, "geomatch.prn");
  // Optional fields stay without a value when the option is absent, which lets a caller tell "not
  // given" from a real value such as --delay-ms 0.
  EXPECT_FALSE(p.options.keys.has_value());
  EXPECT_FALSE(p.options.delay_ms.has_value());
  EXPECT_FALSE(p.options.machine.has_value());
  EXPECT_TRUE(p.options.rom.empty() && p.options.rom_even.empty() && p.options.cmos.empty());
}

TEST(Options, EveryOptionSetsItsField) {
  // All of these options go through one parse, which also shows that they can be combined. --rom
  // and --keys-file are left to the second parse below, since they conflict with --rom-pair and
  // --keys.
  const auto p = parse({"--rom-pair",
                        "even.bin",
                        "odd.bin",
                        "--option-rom",
                        "vga.bin@c000",
                        "--option-rom",
                        "a@b.rom@E800",
                        "--cmos",
                        "at.cmos",
                        "--cmos-size",
                        "256",
                        "--machine",
                        "ps2-50",
                        "--video",
                        "7",
                        "--printer",
                        "out.prn",
                        "--delay-ms",
                        "0",
                        "--keys",
                        "c<Esc>",
                        "--screen",
                        "-",
                        "--screen-attrs",
                        "attrs.txt"});
  ASSERT_EQ(p.error, "");
  const Options& o = p.options;
  EXPECT_EQ(o.rom_even, "even.bin");
  EXPECT_EQ(o.rom_odd, "odd.bin");
  const std::vector<OptionRomArg> roms = {{"vga.bin", 0xC000}, {"a@b.rom", 0xE800}};
  EXPECT_EQ(o.option_roms, roms);
  EXPECT_EQ(o.cmos, "at.cmos");
  EXPECT_EQ(o.cmos_size, 256u);
  EXPECT_EQ(o.machine, machine::MachineKind::ps2_50);
  EXPECT_EQ(o.video_mode, 7);
  EXPECT_EQ(o.printer, "out.prn");
  // Zero is a delay that was given, not an absent one: the optional holds 0.
  EXPECT_EQ(o.delay_ms, 0);
  // A name in angle brackets becomes one byte: c<Esc> is the letter c and then 0x1B.
  EXPECT_EQ(o.keys, (std::vector<uint8_t>{'c', 0x1B}));
  EXPECT_EQ(o.screen, "-");
  EXPECT_EQ(o.screen_attrs, "attrs.txt");

  const auto single =
      parse({"--rom", "bios.bin", "--video", "2", "--delay-ms", "12", "--keys-file", "k.txt"});
  ASSERT_EQ(single.error, "");
  EXPECT_EQ(single.options.rom, "bios.bin");
  EXPECT_EQ(single.options.keys_file, "k.txt");
  // The parser stores only the name of the keys file. keys stays without a value, so reading the
  // file is left to the caller.
  EXPECT_FALSE(single.options.keys.has_value());
  EXPECT_EQ(single.options.video_mode, 2);
  EXPECT_EQ(single.options.delay_ms, 12);
}

TEST(Options, HelpAndVersionNeedNothingElse) {
  EXPECT_EQ(parse({"-h"}).action, Action::help);
  // Help is also found after other options, and it decides the action whatever came before it.
  EXPECT_EQ(parse({"--video", "3", "--help"}).action, Action::help);
  EXPECT_EQ(parse({"--version"}).action, Action::version);
  EXPECT_NE(usage_text().find("--rom-pair EVEN ODD"), std::string::npos);
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(version_text().rfind("geomatch ", 0), 0u);
}

// The help is made from the option table: every line fits an 80-column terminal, and the
// machine names come from the machine's own table, in the help and in the error alike.
TEST(Options, HelpFitsEightyColumnsAndNamesEveryMachine) {
  const std::string help = usage_text();
  std::size_t start = 0;
  // end - start is the length of a line without its newline, and the next line starts one past it.
  // Text after the last newline would not be measured, so the help has to end each line with one.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
  // The blanks put around each name below make it match as a whole entry. Without them --rom FILE
  // would also be found inside --option-rom FILE@SEG.
  for (const char* option : {"--rom FILE", "--rom-pair EVEN ODD", "--option-rom FILE@SEG",
                             "--cmos FILE", "--machine NAME", "--video MODE", "--printer FILE",
                             "--delay-ms N", "--keys KEYS", "--screen FILE", "--screen-attrs FILE",
                             "--cmos-size N", "--keys-file FILE", "-h, --help", "--version"})
    EXPECT_NE(help.find(std::string("  ") + option + " "), std::string::npos) << option;
  EXPECT_NE(help.find("(- for standard output)"), std::string::npos);

  const std::string refused = parse({"--machine", "amiga"}).error;
  // Rebuilds the list of names as the error should print it, from the same table the parser is
  // expected to use. A machine added to that table needs no change here.
  std::string listed;
  for (std::string_view name : machine::machine_kind_names()) {
    SCOPED_TRACE(std::string(name));
    // A string_view need not end in a null character, so the name is copied to get a C string for
    // the argument list. The copy outlives the parse that reads it.
    const std::string text(name);
    EXPECT_TRUE(parse({"--machine", text.c_str()}).options.machine.has_value());
    EXPECT_NE(refused.find(text), std::string::npos);
    // The separator goes before every name but the first, so two names a and b give "a, b" with
    // nothing left over at the end.
    listed += (listed.empty() ? "" : ", ") + text;
  }
  EXPECT_EQ(refused, "--machine amiga: unknown machine (" + listed + ")");
  std::istringstream words(help);  // the help wraps the list; unwrapped it is the same list
  std::string flat, word;
  while (words >> word) flat.append(word).append(" ");
  // The blank after the list makes the last name end there, so a longer word or a further comma in
  // the help would fail.
  EXPECT_NE(flat.find(std::string("service: ").append(listed).append(" ")), std::string::npos);
}

// A command that takes a part of the options refuses the others and lists only its own.
TEST(Options, GroupsLimitWhatIsAcceptedAndListed) {
  const std::vector<const char*> rom = {"--rom", "bios.bin", "--cmos", "at.cmos"};
  // The mask is passed to parse_options directly, since the parse helper above has no parameter
  // for it.
  const auto p = parse_options(rom, kPcOptions | kCmosOptions);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.rom, "bios.bin");
  EXPECT_EQ(p.options.cmos, "at.cmos");
  const std::vector<const char*> keys = {"--keys", "c"};
  // Options does have a keys field, as the tests above show. Here it is the group mask that
  // refuses the option, in the same words as for a name that does not exist.
  EXPECT_EQ(parse_options(keys, kPcOptions).error, "unknown option --keys (try --help)");
  const std::string help = options_help(kPcOptions);
  EXPECT_NE(help.find("--option-rom"), std::string::npos);
  EXPECT_EQ(help.find("--keys"), std::string::npos);
  // This also rules out --cmos-size, which begins with the same text.
  EXPECT_EQ(help.find("--cmos"), std::string::npos);
}

TEST(Options, UnusableOptionsGiveOneLineNamingThem) {
  struct Case {
    std::vector<const char*> args;
    std::string named;  // the reason must contain this
  };
  // Some cases sit next to values accepted above: segments C000 and E800 are taken while B800 and
  // F000 are refused, and delays 0 and 12 are taken while -5 and 20000 are refused. The
  // twenty-digit delay does not fit in 64 bits, so it must be refused and not wrapped. Conflicting
  // pairs appear in both orders where the order could matter.
  const std::vector<Case> cases = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"rom.bin"}, "rom.bin"},
      {{"--rom"}, "--rom"},
      {{"--rom-pair", "even.bin"}, "--rom-pair"},
      {{"--rom", "a.bin", "--rom-pair", "e.bin", "o.bin"}, "--rom-pair"},
      {{"--rom-pair", "e.bin", "o.bin", "--rom", "a.bin"}, "--rom"},
      {{"--option-rom", "vga.bin"}, "vga.bin"},
      {{"--option-rom", "vga.bin@B800"}, "vga.bin@B800"},
      {{"--option-rom", "vga.bin@F000"}, "vga.bin@F000"},
      {{"--option-rom", "vga.bin@C00G"}, "C00G"},
      {{"--option-rom", "vga.bin@"}, "vga.bin@"},
      {{"--option-rom", "@C000"}, "@C000"},
      {{"--option-rom", "vga.bin@-C000"}, "-C000"},
      {{"--machine", "amiga"}, "amiga"},
      {{"--machine"}, "--machine"},
      {{"--video", "1"}, "--video 1"},
      {{"--video", "33"}, "--video 33"},
      {{"--video", ""}, "--video"},
      {{"--delay-ms", "fast"}, "fast"},
      {{"--delay-ms", "-5"}, "-5"},
      {{"--delay-ms", "5ms"}, "5ms"},
      {{"--delay-ms", "99999999999999999999"}, "99999999999999999999"},
      {{"--delay-ms", "20000"}, "20000"},
      {{"--keys", "c<Foo>"}, "<Foo>"},
      {{"--keys"}, "--keys"},
      {{"--cmos", ""}, "--cmos"},
      {{"--rom", ""}, "--rom"},
      {{"--rom-pair", "", "odd.bin"}, "--rom-pair"},
      {{"--rom-pair", "even.bin", ""}, "--rom-pair"},
      {{"--cmos-size", "100"}, "--cmos-size 100"},
      {{"--cmos-size", "1024"}, "--cmos-size 1024"},
      {{"--cmos-size", "0x80"}, "--cmos-size 0x80"},
      {{"--cmos-size"}, "--cmos-size"},
      {{"--keys-file", ""}, "--keys-file"},
      {{"--keys", "c", "--keys-file", "k.txt"}, "--keys"},
      {{"--screen"}, "--screen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(joined(c.args));
    const auto p = parse(c.args);
    // No case has an empty named text, so a parse that wrongly succeeds fails here too: its empty
    // error cannot contain the text.
    EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
    EXPECT_EQ(p.error.find('\n'), std::string::npos);
  }
}

// The test above looks only for the name in the message; this one fixes the full wording. It keeps
// apart an argument that is missing, one that is empty and one that is itself an option.
TEST(Options, MissingArgumentsAndConflictsAreWordedTheSameForEveryOption) {
  EXPECT_EQ(parse({"--printer"}).error, "option --printer needs an argument");
  EXPECT_EQ(parse({"--rom-pair", "e.bin"}).error,
            "option --rom-pair needs two arguments (EVEN ODD)");
  // The hint mentions - because --screen accepts it for standard output; --rom, below, asks for a
  // file name only.
  EXPECT_EQ(parse({"--screen", ""}).error, "option --screen needs a file name or -");
  EXPECT_EQ(parse({"--rom", ""}).error, "option --rom needs a file name");
  EXPECT_EQ(parse({"--rom-pair", "", "o"}).error,
            "option --rom-pair needs two file names (EVEN ODD)");
  EXPECT_EQ(parse({"-x"}).error, "unknown option -x (try --help)");
  // The message names --rom first although --rom-pair was given first, so its order is not simply
  // that of the command line.
  EXPECT_EQ(parse({"--rom-pair", "e", "o", "--rom", "r"}).error,
            "--rom and --rom-pair cannot be used together");
  // An option where an argument belongs: the argument was left out.
  EXPECT_EQ(parse({"--rom-pair", "X", "--cmos", "/dev/null"}).error,
            "option --rom-pair needs two arguments (EVEN ODD), and --cmos is an option");
  EXPECT_EQ(parse({"--printer", "--keys", "c"}).error,
            "option --printer needs an argument, and --keys is an option");
  EXPECT_EQ(parse({"--rom", "-h"}).error, "option --rom needs an argument, and -h is an option");
  // A lone - is an argument and not an option, and an empty key list is allowed, unlike an empty
  // file name.
  EXPECT_EQ(parse({"--screen", "-", "--keys", ""}).error, "");
}

// The help with its lines joined again, one blank between words.
std::string unwrapped(const std::string& help) {
  // Reading with >> splits at any white space, so line breaks and indents vanish and a phrase can
  // be found wherever the help happens to wrap it. Each word, the last included, is followed by
  // one blank.
  std::istringstream words(help);
  std::string out;
  for (std::string w; words >> w;) out += w + " ";
  return out;
}

// The help names the commands; each command's help says what an option does there.
TEST(Options, HelpSaysWhatEachOptionDoesInItsCommand) {
  const std::string usage = usage_text();
  // The newline and the two blanks tie the name to the start of a help line, so the same word
  // inside a sentence does not count.
  for (const char* line : {"\n  report  ", "\n  scan    ", "\n  cmos    "})
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  EXPECT_NE(unwrapped(usage).find("created with a valid AT setup if missing"), std::string::npos);
  EXPECT_NE(usage.find("--cmos-size N"), std::string::npos);
  // The text for --cmos depends on the groups asked for: the full-screen program creates a missing
  // file, while with these groups the help says that it is refused.
  const unsigned report = kPcOptions | kCmosOptions | kReportOptions | kInfoOptions;
  const std::string report_help = unwrapped(options_help(report));
  EXPECT_EQ(report_help.find("created with"), std::string::npos) << report_help;
  EXPECT_NE(report_help.find("a missing file is refused"), std::string::npos) << report_help;
  EXPECT_EQ(report_help.find("--cmos-size"), std::string::npos) << report_help;
  const std::vector<const char*> size = {"--cmos", "a.nvr", "--cmos-size", "64"};
  // Options has a field for the size, so the refusal comes from the groups: kCmosOptions brings in
  // --cmos without --cmos-size.
  EXPECT_EQ(parse_options(size, report).error, "unknown option --cmos-size (try --help)");
  EXPECT_NE(unwrapped(options_help(kScanOptions)).find("one JSON object a line"),
            std::string::npos);
  const std::string cmos_help = unwrapped(options_help(kPcOptions | kCmosToolOptions));
  EXPECT_NE(cmos_help.find("the types --set-type may"), std::string::npos) << cmos_help;
  EXPECT_NE(cmos_help.find("not installed): pc, xt,"), std::string::npos) << cmos_help;
}

// vm's own options, and the reasons for unusable ones.
TEST(Options, TheVmCommandsOptions) {
  // kOperands is needed for the folder, which is given as a bare word and not through an option.
  constexpr unsigned vm = kVmOptions | kOperands;
  const std::vector<const char*> all = {"vms/at",    "--roms", "roms",         "--drive", "1",
                                        "--install", "--json", "--disk-image", "c.chd"};
  const auto p = parse_options_as<VmOptions>(all, vm);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.options.operands, std::vector<std::string>{"vms/at"});
  EXPECT_EQ(p.options.roms, "roms");
  EXPECT_EQ(p.options.drive, 1);
  EXPECT_TRUE(p.options.install);
  EXPECT_FALSE(p.options.setup);
  EXPECT_TRUE(p.options.json);
  EXPECT_EQ(p.options.disk_image, "c.chd");
  // --setup gets a parse of its own because it cannot be combined with --install, which the list
  // above already uses.
  EXPECT_TRUE(parse_options_as<VmOptions>(std::vector<const char*>{"--setup"}, vm).options.setup);
  // These messages are compared in full. In the -1 case the value begins with a dash but is still
  // read as the argument, so the reason given is the range and not a missing argument.
  const struct {
    std::vector<const char*> args;
    const char* error;
  } refused[] = {
      {{"--drive", "2"}, "--drive 2: the BIOS's fixed disk is 0 or 1"},
      {{"--drive", "-1"}, "--drive -1: the BIOS's fixed disk is 0 or 1"},
      {{"--drive", "c"}, "--drive c: the BIOS's fixed disk is 0 or 1"},
      {{"--roms", ""}, "option --roms needs a folder name"},
      {{"--install", "--setup"}, "--install and --setup cannot be used together"},
      {{"--cmos", "x.nvr"}, "unknown option --cmos (try --help)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(joined(r.args));
    EXPECT_EQ(parse_options_as<VmOptions>(r.args, vm).error, r.error);
  }
}

// The options of a new setup: what each sets, and the refusals that name the option.
TEST(Options, ANewSetupsOptionsSetTheirFieldsOrNameWhatIsWrong) {
  // The mask leaves out the PC options, so this test covers the setup options together with the
  // tool's own, such as --set-type, which one of the refusals below needs.
  const unsigned cmos = kCmosToolOptions | kSetupOptions | kOperands;
  const std::vector<const char*> args = {"vm",          "--new",     "--for",    "pcem:ami286",
                                         "--diskettes", "1.2m,360k", "--memory", "2m",
                                         "--display",   "mono",      "--yes"};
  const auto p = parse_options_as<CmosToolOptions>(args, cmos);
  ASSERT_EQ(p.error, "");
  const CmosToolOptions& o = p.options;
  EXPECT_TRUE(o.new_setup);
  EXPECT_TRUE(o.yes);
  EXPECT_EQ(o.setup_for, "pcem:ami286");
  // The list is split at the comma and keeps its order: 1.2m fills the first place and 360k the
  // second.
  EXPECT_EQ(o.setup_choices.diskettes,
            (std::array{machine::DisketteType::M1200, machine::DisketteType::K360}));
  // The amount is stored in KiB, so 2m becomes 2 * 1024 = 2048.
  EXPECT_EQ(o.setup_choices.memory_kib, 2048u);
  EXPECT_EQ(o.setup_choices.display, machine::DisplayKind::Mono);
  // Copying is parsed on its own, since --copy-setup is refused next to a choice such as --memory.
  const std::vector<const char*> copy = {"to.nvr", "--copy-setup", "from.nvr"};
  EXPECT_EQ(parse_options_as<CmosToolOptions>(copy, cmos).options.copy_setup, "from.nvr");

  // Each text is the start of the expected message, not always the whole of it, because the
  // comparison below is by prefix.
  const struct {
    std::vector<const char*> args;
    const char* error;
  } refused[] = {
      {{"--for", "qemu"},
       "--for qemu: qemu: not an emulator known here (86Box, PCem, Bochs, MAME)"},
      {{"--for", "mame:ibm5160"}, "--for mame:ibm5160: ibm5160: not among the MAME machines"},
      {{"--diskettes", "2.88m"}, "--diskettes 2.88m: \"2.88m\" is no diskette drive"},
      {{"--memory", "1g"}, "--memory 1g: \"1g\" is no amount of memory"},
      {{"--display", "hgc"}, "--display hgc: \"hgc\" is no display (ega, vga, cga, cga40 or mono)"},
      {{"--copy-setup", ""}, "option --copy-setup needs a file name"},
      {{"--new", "--set-type", "0=2"}, "--new and --set-type cannot be used together"},
      {{"--copy-setup", "a", "--memory", "4m"},
       "--copy-setup and --memory cannot be used together"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(joined(r.args));
    // rfind at position 0 accepts a message that goes on after the expected text, such as one that
    // adds a list of valid values. The parse is repeated below only to print the full message on
    // failure.
    EXPECT_EQ(parse_options_as<CmosToolOptions>(r.args, cmos).error.rfind(r.error, 0), 0u)
        << parse_options_as<CmosToolOptions>(r.args, cmos).error;
  }
}

}  // namespace
}  // namespace gm::cli
