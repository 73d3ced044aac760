/*
 * Checks the drive and BIOS type listings sent to a printer or a file, and the menu that offers
 * those choices, by running the actions on a simulated PC fed with scripted keys. Desk ties that
 * PC to a temporary folder, so a test can compare the files on disk with the text on the screen. A
 * run without a value means the action returned by itself; a value means it was cut short, for
 * instance while waiting for a key the script did not hold. Global flags and the output handle are
 * then checked for being back at their idle values.
 */
#include "screens/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "screens/menus.h"
#include "screens/screens.h"
#include "services/services.h"
#include "support/files.h"
#include "support/harness.h"
#include "system/system.h"
#include "winlib/window.h"

namespace gm::screens {
namespace {

using test::slurp;
using test::TempDir;
using test::TestPc;

// A machine whose text files and printer output go to a temporary folder.
struct Desk {
  // Must stay declared before t: the machine's configuration is built from this folder, and
  // members are constructed in order of declaration.
  TempDir dir;
  TestPc t;
  explicit Desk(std::string_view keys) : t(keys, test::files_in(dir)) {}
  // Sets at to 1 before the action, because the BIOS type listings stop with a message when it is
  // 0.
  std::optional<machine::RunEnd> run(int (*action)(int)) {
    return t.run([action] {
      winlib::vid_type();
      system::state.at = 1;
      action(0);
    });
  }
  // Directory order is unspecified, so comparing the result with a list works only while at most
  // one file is expected.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

const std::string drive_heading = "Quorvex Drives";
const std::string type_heading = "BIOS Drive Types";

TEST(OutputMenu, OffersScreenPrinterAndFile) {
  for (auto action : {output_types, output_drives}) {
    TestPc t;
    // With no keys scripted the menu cannot be answered, so it is still on the screen for the
    // checks below.
    t.run([action] {
      winlib::vid_type();
      action(0);
    });
    SCOPED_TRACE(t.dump());
    EXPECT_EQ(t.text(33, 14, 6), "Screen");
    EXPECT_EQ(t.text(33, 15, 7), "Printer");
    EXPECT_EQ(t.text(33, 16, 4), "File");
    // The first entry carries the highlight, 0x1F against 0x17 for the others, and the bar is one
    // cell wider than the word "Screen".
    EXPECT_TRUE(t.attrs(33, 14, 7, 0x1F));
    EXPECT_TRUE(t.attrs(33, 15, 7, 0x17));
    EXPECT_EQ(t.text(28, 18, 16), " ESC-exit UP DN ");
    EXPECT_TRUE(t.attrs(28, 18, 16, 0x70));
  }
}

TEST(FilePrompt, TypedNameIsWrittenOnEnterOrEscWithoutThePaddingBlanks) {
  for (const char* keys : {"LIST.TXT<Enter>", "LIST.TXT<Esc>"}) {
    SCOPED_TRACE(keys);
    Desk d(keys);
    EXPECT_FALSE(d.run(file_drives).has_value());
    // An exact match of the whole folder: a name with trailing blanks, or a second file, would
    // fail here.
    EXPECT_EQ(d.files(), std::vector<std::string>{"LIST.TXT"});
    const std::string text = slurp(d.dir.file("LIST.TXT"));
    EXPECT_NE(text.find(drive_heading), std::string::npos);
    EXPECT_EQ(text.back(), '\f');
    EXPECT_EQ(shell::state.file, 0);
    EXPECT_EQ(state.printer, 0);
    EXPECT_EQ(state.out, -1);
    EXPECT_FALSE(std::filesystem::exists(d.dir.file(test::printer_file)));
  }
}

TEST(FilePrompt, EmptyNameWritesNothing) {
  Desk d("<Enter>");
  EXPECT_FALSE(d.run(file_types).has_value());
  EXPECT_TRUE(d.files().empty());
  EXPECT_EQ(state.out, -1);
}

TEST(FilePrompt, ShowsThePromptInItsWindow) {
  // The keys run out in the middle of the name, which leaves the prompt window open to be
  // examined.
  Desk d("AB");
  d.run(file_drives);
  SCOPED_TRACE(d.t.dump());
  EXPECT_EQ(d.t.text(21, 20, 20), "Enter File Name : AB");
  // The prompt is 18 characters long from column 21, so the typed text starts at 21 + 18 = 39.
  EXPECT_TRUE(d.t.attrs(39, 20, 2, 0x1F));
  EXPECT_EQ(d.t.ch(20, 19), 0xC9);
  EXPECT_EQ(d.t.ch(60, 21), 0xBC);
}

TEST(FilePrompt, AnExistingFileIsOverwrittenOnlyOnYes) {
  struct Case {
    const char* answer;
    bool overwritten;
  } cases[] = {{"Y", true}, {"y", true}, {"n", false}, {"<Esc>", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    Desk d(std::string("OLD.TXT<Enter>") + k.answer);
    std::ofstream(d.dir.file("OLD.TXT")) << "old contents";
    // After a yes the action finishes; after a refusal it asks for a name again and the run ends
    // there for lack of keys.
    auto end = d.run(file_types);
    SCOPED_TRACE(d.t.dump());
    const std::string text = slurp(d.dir.file("OLD.TXT"));
    if (k.overwritten) {
      EXPECT_FALSE(end.has_value());
      EXPECT_NE(text.find(type_heading), std::string::npos);
      // The old text must be gone, so the listing replaces the file and is not appended to it.
      EXPECT_EQ(text.find("old contents"), std::string::npos);
    } else {
      // Asked again, with the question line blanked and an empty field.
      ASSERT_TRUE(end.has_value());
      EXPECT_EQ(text, "old contents");
      EXPECT_EQ(d.t.text(21, 20, 39), "Enter File Name :                      ");
    }
  }
}

TEST(FilePrompt, TheQuestionNamesTheExistingFile) {
  Desk d("OLD.TXT<Enter>");
  std::ofstream(d.dir.file("OLD.TXT")) << "x";
  d.run(file_drives);
  EXPECT_EQ(d.t.text(21, 20, 31), " File exists! Overwrite Y or N?");
}

TEST(Destinations, PrinterThenFileSendsTheFileListingOnlyToTheFile) {
  Desk d("");  // a printer listing makes no pauses on the screen
  d.run(print_drives);
  const std::string printed = slurp(d.dir.file(test::printer_file));
  EXPECT_NE(printed.find(drive_heading), std::string::npos);
  EXPECT_EQ(state.printer, 0);
  // The same machine is used again, so a printer flag left set by the first listing would show up
  // as extra text in the printer file.
  d.t.add_keys("LIST.TXT<Enter>");
  d.run(file_drives);
  EXPECT_EQ(slurp(d.dir.file(test::printer_file)), printed);
  EXPECT_NE(slurp(d.dir.file("LIST.TXT")).find(drive_heading), std::string::npos);
}

TEST(Destinations, NonAtGuardStopsTheTableListing) {
  for (auto action : {display_types, print_types}) {
    Desk d("c");
    // Goes round Desk::run, which would set at to 1 and so let the listing through.
    d.t.run([action] {
      winlib::vid_type();
      system::state.at = 0;
      action(0);
    });
    // The single c was read by the wait that follows the message.
    EXPECT_EQ(d.t.keys_left(), 0u);
    EXPECT_EQ(d.t.text(0, 2, 38), "This is an AT computer function ONLY!!");
    EXPECT_FALSE(std::filesystem::exists(d.dir.file(test::printer_file)));
  }
}

// A listing that cannot be written completely is reported, not passed over in silence.
TEST(Destinations, AFailedFileWriteIsReportedWithTheName) {
  Desk d("FULL.TXT<Enter>Y");
  // On Linux /dev/full opens normally but fails each write with "no space left". Since the link
  // already exists, the script also needs the Y for the overwrite question.
  std::filesystem::create_symlink("/dev/full", d.dir.file("FULL.TXT"));
  auto end = d.run(file_drives);
  ASSERT_TRUE(end.has_value());  // waiting at the report
  SCOPED_TRACE(d.t.dump());
  EXPECT_NE(d.t.dump().find("\nFULL.TXT: No space left on device"), std::string::npos);
  EXPECT_EQ(state.out, -1);  // closed before the report
}

TEST(Destinations, AFailedPrinterWriteIsReportedWithThePrinterFile) {
  TempDir dir;
  machine::PcConfig config;
  config.files_dir = dir.path();
  // Desk has no way to replace the printer path, so the configuration is put together by hand
  // here.
  config.printer_path = "/dev/full";
  TestPc t("", std::move(config));
  auto end = t.run([] {
    winlib::vid_type();
    print_drives(0);
  });
  ASSERT_TRUE(end.has_value());
  SCOPED_TRACE(t.dump());
  EXPECT_NE(t.dump().find("\nPRN (/dev/full): No space left on device"), std::string::npos);
  EXPECT_EQ(state.printer, 0);
}

TEST(Destinations, AFileThatCannotBeCreatedIsReported) {
  // The folder NO does not exist, so creating the file fails, and no overwrite question comes
  // first.
  Desk d("NO/SUCH.TXT<Enter>");
  auto end = d.run(file_drives);
  ASSERT_TRUE(end.has_value());
  SCOPED_TRACE(d.t.dump());
  EXPECT_NE(d.t.dump().find("\nNO/SUCH.TXT: No such file or directory"), std::string::npos);
  EXPECT_TRUE(d.files().empty());
  EXPECT_EQ(state.out, -1);
}

}  // namespace
}  // namespace gm::screens
