// What a user gets besides the program: cmake --install puts the program, its manual page and
// its documents in place, the manual page describes every option of the help, and the help
// names a user's manual that is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "cli/options.h"
#include "support/files.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using gm::test::slurp;

// The options the helps list, of the full-screen program and of the commands report, scan
// and cmos: every "--name" at the start of a help line.
std::set<std::string> help_options() {
  const std::string help = std::string("\n").append(
      gm::cli::options_help(gm::cli::kAllOptions | gm::cli::kReportOptions | gm::cli::kScanOptions |
                            gm::cli::kCmosToolOptions));
  std::set<std::string> names;
  const std::regex option("\\n  (?:-[a-z], )?(--[a-z-]+)");
  for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it)
    names.insert((*it)[1]);
  return names;
}

// Whether the manual page gives an option (its dashes written \- as roff wants them) a tagged
// paragraph of its own: ".BI --rom FILE", ".B --version", '.BR -h ", " --help'.
bool describes(const std::string& page, const std::string& roff) {
  for (const std::string& form :
       {"\n.BI " + roff + " ", "\n.B " + roff + "\n", "\", \" " + roff + "\n"})
    if (page.find(form) != std::string::npos) return true;
  return false;
}

TEST(Install, PutsTheProgramItsManualPageAndItsDocuments) {
  gm::test::TempDir prefix;
  const std::string command = "cmake --install '" GM_BUILD_DIR "' --prefix '" + prefix.path() +
                              "' >'" + prefix.file("log") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << slurp(prefix.file("log"));
  const fs::path root(prefix.path());
  const fs::path program = root / "bin" / "geomatch";
  ASSERT_TRUE(fs::is_regular_file(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(fs::is_regular_file(root / "share/man/man1/geomatch.1.gz"));
  for (const char* doc :
       {"GEOMATCH.DOC", "README.md", "LICENSE", "NOTICES", "copyright", "changelog.gz"}) {
    SCOPED_TRACE(doc);
    EXPECT_GT(fs::file_size(root / "share/doc/geomatch" / doc), 0u);
  }
  const std::string manual = prefix.file("geomatch.1");
  ASSERT_EQ(std::system(
                ("gzip -dc '" + prefix.path() + "/share/man/man1/geomatch.1.gz' >'" + manual + "'")
                    .c_str()),
            0);
  const std::string page = slurp(manual);
  // Dated as man wants it (mandoc warns of any other form), by the release of its changelog.
  EXPECT_TRUE(std::regex_search(
      page, std::regex("^\\.TH GEOMATCH 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"geomatch [0-9.]+\" ")))
      << page.substr(0, page.find('\n'));
  EXPECT_FALSE(std::regex_search(page, std::regex("@[A-Z_]+@"))) << "a name left unsubstituted";
  // Lines of at most 80 bytes as installed, the folder names filled in.
  std::size_t start = 0, line = 1;
  for (std::size_t end; (end = page.find('\n', start)) != std::string::npos;
       start = end + 1, ++line)
    EXPECT_LE(end - start, 80u) << "line " << line << " of the manual page";
  EXPECT_NE(page.find("/share/doc/geomatch/GEOMATCH.DOC"), std::string::npos);
  const std::string copyright = slurp(prefix.path() + "/share/doc/geomatch/copyright");
  EXPECT_NE(copyright.find("MIT License"), std::string::npos);
  EXPECT_NE(copyright.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos);
}

TEST(Documents, TheManualPageDescribesEveryOptionOfTheHelp) {
  const std::string page = slurp(GM_SOURCE_DIR "/docs/geomatch.1");
  const std::set<std::string> options = help_options();
  EXPECT_GT(options.size(), 10u);
  for (const std::string& option : options) {
    const std::string roff = std::regex_replace(option, std::regex("-"), "\\-");
    EXPECT_TRUE(describes(page, roff)) << option << " is not described in docs/geomatch.1";
  }
}

TEST(Documents, TheHelpNamesAUsersManualThatIsThere) {
  const std::string help = gm::cli::usage_text();
  const std::smatch found = [&] {
    std::smatch m;
    std::regex_search(help, m, std::regex("The user's manual, GEOMATCH.DOC:\\n  (\\S+)\\n"));
    return m;
  }();
  ASSERT_EQ(found.size(), 2u) << help;
  EXPECT_TRUE(fs::is_regular_file(found[1].str())) << found[1];
  EXPECT_EQ(fs::path(found[1].str()).filename(), "GEOMATCH.DOC");
}

// The user's manual reads as a DOS text file would: plain ASCII, lines within 79 columns.
TEST(Documents, TheUsersManualIsPlainTextOfEightyColumns) {
  const std::string doc = slurp(GM_SOURCE_DIR "/docs/GEOMATCH.DOC");
  ASSERT_FALSE(doc.empty());
  std::size_t start = 0, line = 1;
  for (std::size_t end; (end = doc.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << "line " << line;
    ++line;
  }
  for (const char ch : doc) ASSERT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << int{ch};
}

}  // namespace
