// Each command's options type takes the options of its groups and no others, whatever groups
// a caller names: an option whose fields the type does not have is unknown there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace gm::cli {
namespace {

// Success is asserted before any field is looked at, because the fields are worth checking only
// when the error is empty. Each parse names its options type and passes a mask of groups that the
// type can hold.
TEST(CommandOptions, EachTypeFillsItsOwnGroups) {
  const std::vector<const char*> report_args = {"--rom",   "bios.bin",    "--cmos",
                                                "at.cmos", "--json",      "--model",
                                                "QX-120",  "--interface", "mfm"};
  const auto report = parse_options_as<ReportOptions>(
      report_args, kPcOptions | kCmosOptions | kReportOptions | kInfoOptions);
  ASSERT_EQ(report.error, "");
  EXPECT_EQ(report.options.rom, "bios.bin");
  EXPECT_EQ(report.options.cmos, "at.cmos");
  EXPECT_TRUE(report.options.json);
  EXPECT_EQ(report.options.model, "QX-120");
  EXPECT_EQ(report.options.interface, "mfm");

  const std::vector<const char*> scan_args = {"roms", "--json", "more"};
  // --json takes no argument, so the word after it is an operand again. Operands keep their order
  // even with an option between them: roms, then more.
  const auto scan = parse_options_as<ScanOptions>(scan_args, kScanOptions | kOperands);
  ASSERT_EQ(scan.error, "");
  EXPECT_TRUE(scan.options.json);
  EXPECT_EQ(scan.options.operands, (std::vector<std::string>{"roms", "more"}));

  const std::vector<const char*> cmos_args = {"at.cmos",    "--machine", "xt",
                                              "--set-type", "1=17",      "--fix-checksum"};
  const auto cmos =
      parse_options_as<CmosToolOptions>(cmos_args, kPcOptions | kCmosToolOptions | kOperands);
  ASSERT_EQ(cmos.error, "");
  EXPECT_EQ(cmos.options.machine, machine::MachineKind::xt);
  // The argument 1=17 is split at the equals sign into the pair {1, 17}.
  EXPECT_EQ(cmos.options.set_type, (SetTypeArg{1, 17}));
  EXPECT_TRUE(cmos.options.fix_checksum);
  EXPECT_EQ(cmos.options.operands, (std::vector<std::string>{"at.cmos"}));
}

TEST(CommandOptions, OptionsOutsideTheTypeAreUnknownWhateverTheGroups) {
  struct Case {
    const char* option;
    const char* arg;  // nullptr: none
  };
  // kAnyOptions lets the groups through, so the refusal has to come from ScanOptions having no
  // field for the option.
  for (const Case& c : {Case{"--rom", "bios.bin"}, Case{"--keys", "c"}, Case{"--cmos", "a.cmos"},
                        Case{"--set-type", "0=1"}, Case{"--model", "QX"}}) {
    SCOPED_TRACE(c.option);
    std::vector<const char*> args = {c.option};
    if (c.arg != nullptr) args.push_back(c.arg);
    // The whole message is compared: it names the option and not the argument that followed it.
    EXPECT_EQ(parse_options_as<ScanOptions>(args, kAnyOptions).error,
              std::string("unknown option ") + c.option + " (try --help)");
  }
  // With no type named, parse_options fills the plain Options, which has no json field.
  const std::vector<const char*> json = {"--json"};
  EXPECT_EQ(parse_options(json, kAnyOptions).error, "unknown option --json (try --help)");
  // kOperands alone does not admit operands. ReportOptions has nowhere to put them, so a bare word
  // is refused in the words used for an unknown option.
  const std::vector<const char*> operand = {"at.cmos"};
  EXPECT_EQ(parse_options_as<ReportOptions>(operand, kAnyOptions | kOperands).error,
            "unknown option at.cmos (try --help)");
}

}  // namespace
}  // namespace gm::cli
