// geomatch scan over trees that are not plain: one that changes while it is scanned, one deeper
// than the longest path the system takes, and names and dates that hold terminal controls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/rom.h"
#include "support/e2e.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Folders and files come and go beside the images (made and removed by another thread as
// fast as it can) while the tree is scanned again and again: each scan ends with status 0 and
// every image that stays, whatever it met of the rest.
TEST(ScanTree, ATreeThatChangesWhileItIsScannedReportsEveryStableImage) {
  TempDir dir;
  const std::string root = dir.file("tree");
  const std::vector<uint8_t> rom = machine::builtin_rom();
  for (int i = 0; i < 12; ++i) {
    fs::create_directories(root + "/m" + std::to_string(i));
    write_bytes(root + "/m" + std::to_string(i) + "/stable.bin", rom);
  }
  std::atomic<bool> done{false};
  std::thread churn([&] {
    for (int n = 0; !done; ++n) {
      const std::string folder = root + (n % 2 ? "/a" : "/z") + std::to_string(n % 3);
      std::error_code ec;
      fs::create_directories(folder + "/sub", ec);
      for (int f = 0; f < 20; ++f) write_bytes(folder + "/sub/f" + std::to_string(f), {'x'});
      fs::remove_all(folder, ec);
    }
  });
  for (int run = 0; run < 8; ++run) {
    SCOPED_TRACE(run);
    const Result r = run_geomatch({"scan", root}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(count_of(r.out, "/stable.bin\n"), 12u) << r.out;
    EXPECT_NE(r.out.find("\n12 images"), std::string::npos) << r.out;
  }
  done = true;
  churn.join();
}

// A chain of folders whose path is longer than PATH_MAX, made and removed folder by folder;
// an image halfway down and one at the bottom are both scanned.
TEST(ScanTree, ATreeDeeperThanTheLongestPathIsScannedWhole) {
  TempDir dir;
  const std::string name(200, 'd');
  constexpr int kLevels = 25;
  static_assert(kLevels * 201 > PATH_MAX);
  const std::vector<uint8_t> rom = machine::builtin_rom();
  int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 0; level < kLevels; ++level) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
    const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(fd = next, 0);
    if (level == kLevels / 2 || level == kLevels - 1) {
      const int out = ::openat(fd, "image.bin", O_WRONLY | O_CREAT, 0600);
      ASSERT_EQ(::write(out, rom.data(), rom.size()), static_cast<ssize_t>(rom.size()));
      ::close(out);
    }
  }
  ::close(fd);
  const Result r = run_geomatch({"scan", name}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::size_t> lengths;
  for (const std::string& line : lines_of(r.out))
    if (line.rfind("AT computer", 0) == 0) lengths.push_back(line.size() - line.find(name));
  ASSERT_EQ(lengths.size(), 2u) << r.out;
  std::sort(lengths.begin(), lengths.end());
  EXPECT_LT(lengths[0], std::size_t{PATH_MAX});
  EXPECT_GT(lengths[1], std::size_t{PATH_MAX});
  EXPECT_NE(r.out.find("\n2 images (0 of them even/odd pairs), 2 with a drive-type table, 2 with "
                       "a user-definable type; 0 files skipped\n"),
            std::string::npos);
  fs::remove_all(dir.file(name));
  EXPECT_FALSE(fs::exists(dir.file(name)));
}

// A folder that may not be read is a skipped entry of its own, and the rest is scanned. Root
// reads every folder, so as root the program runs as another user.
TEST(ScanTree, AFolderThatMayNotBeReadIsSkippedWithItsReason) {
  TempDir dir;
  const std::string root = dir.file("tree");
  for (const char* folder : {"open", "shut"}) {
    fs::create_directories(root + "/" + folder);
    write_bytes(root + "/" + folder + "/image.bin", machine::builtin_rom());
  }
  for (const std::string& p : {dir.path(), root, root + "/open"})
    ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
  ASSERT_EQ(::chmod((root + "/open/image.bin").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((root + "/shut").c_str(), 0), 0);
  std::vector<std::string> args{"scan", root};
  std::string program = GM_BINARY;
  if (::geteuid() == 0) {
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", GM_BINARY});
    program = "/usr/bin/setpriv";
  }
  const Result r = run_geomatch(args, dir.path(), program);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(r.out, root + "/open/image.bin\n"), 1u) << r.out;
  EXPECT_EQ(count_of(r.out, root + "/shut: the folder could not be opened: Permission denied\n"),
            1u)
      << r.out;
  EXPECT_NE(r.out.find("\n1 images"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; 1 files skipped\n"), std::string::npos) << r.out;
}

// The table is one line per image, and no byte of a name or of the BIOS date reaches the
// terminal as a control: a line end, an escape sequence, an operating-system command.
TEST(ScanTree, NamesAndDatesWithTerminalControlsStayOnTheirLineEscaped) {
  TempDir dir;
  std::vector<uint8_t> rom = machine::builtin_rom();
  write_bytes(dir.file("new\nline.bin"), rom);
  write_bytes(dir.file("esc\x1b[31mred.bin"), rom);
  const std::string date =
      "\x1b"
      "c/\x1b]0;x";  // its third byte a '/', so still a date
  std::copy(date.begin(), date.end(), rom.end() - 11);
  write_bytes(dir.file("dated.bin"), rom);
  write_bytes(dir.file("bell\a.txt"), {'h', 'i'});
  const Result r = run_geomatch({"scan", dir.path()}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char c : r.out)
    EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << static_cast<int>(c);
  for (const char* shown : {"/new\\x0aline.bin\n", "/esc\\x1b[31mred.bin\n", " \\x1bc/\\x1b]0;x ",
                            "/bell\\x07.txt: its size"})
    EXPECT_EQ(count_of(r.out, shown), 1u) << shown << "\n" << r.out;
  // The header, four entries, a blank line, the summary and one class.
  EXPECT_EQ(lines_of(r.out).size(), 8u) << r.out;
}

}  // namespace
}  // namespace gm::test
