#include "machine/cmos.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "machine/fake_front.h"
#include "machine/file_replace.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::test {
namespace {

using machine::open_cmos_file;

TEST(CmosPorts, IndexThenDataWithTheNmiBitApart) {
  Rig rig;
  rig.pc.outportb(0x70, 0x12);
  EXPECT_EQ(rig.pc.inportb(0x71), 0x20);
  rig.pc.outportb(0x70, 0x80 | 0x19);  // NMI masked: still register 19h
  rig.pc.outportb(0x71, 47);
  EXPECT_EQ(rig.pc.cmos_register(0x19), 47);
  rig.pc.outportb(0x70, 0x32);
  EXPECT_EQ(rig.pc.inportb(0x71), 0x19);
  rig.pc.outportb(0x70, 0x7F);  // past the 64 bytes of the default image
  EXPECT_EQ(rig.pc.inportb(0x71), 0xFF);
}

TEST(CmosDefault, IsAValidAtSetupOfEverySize) {
  for (const std::size_t size : {64u, 128u, 256u, 512u}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> b = machine::default_cmos_contents(size);
    ASSERT_EQ(b.size(), size);
    EXPECT_EQ(b[0x32], 0x19);
    EXPECT_EQ(b[0x12], 0x20);
    EXPECT_EQ(b[0x15] | (b[0x16] << 8), 640);
    unsigned sum = 0;
    for (std::size_t r = 0x10; r <= 0x2D; ++r) sum += b[r];
    EXPECT_EQ((b[0x2E] << 8) | b[0x2F], static_cast<int>(sum));
    EXPECT_TRUE(machine::cmos_checksum_ok(b));
  }
  EXPECT_EQ(machine::make_memory_cmos()->size(), 64u);  // the IBM AT's clock chip
}

class CmosFile : public testing::Test {
 protected:
  TempDir dir;
  std::string image = dir.file("at.cmos");
  // Root ignores permission bits, so permission cases run body in a child that gives up root.
  // Returns the child's exit status: body's result, or 10 when giving up root failed.
  static int as_unprivileged_user(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
      ::_exit(body());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Bytes that differ from register to register; with a right checksum when asked.
  static std::vector<uint8_t> pattern(std::size_t n, bool checksum = false) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + 5);
    if (checksum) machine::set_cmos_checksum(v);
    return v;
  }
  std::vector<std::string> folder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(CmosFile, MissingImageIsCreatedWithTheSizeAskedFor) {
  for (const std::size_t size : {0u, 64u, 256u, 512u}) {
    SCOPED_TRACE(size);
    const std::string path = dir.file("new" + std::to_string(size) + ".nvr");
    auto r = size == 0 ? open_cmos_file(path) : open_cmos_file(path, size);
    ASSERT_TRUE(r) << r.error().message();
    const std::size_t expected = size == 0 ? machine::kCmosDefaultSize : size;
    EXPECT_EQ(read_bytes(path), machine::default_cmos_contents(expected));
    EXPECT_NE(r->notice.find(path), std::string::npos) << r->notice;
    EXPECT_NE(r->notice.find("created a new CMOS image of " + std::to_string(expected) + " bytes"),
              std::string::npos)
        << r->notice;
    EXPECT_EQ(r->warning, "");
  }
  // An image that is there says nothing and keeps its size, whatever size a new one would get.
  auto again = open_cmos_file(dir.file("new64.nvr"), 512);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(again->notice, "");
  EXPECT_EQ(again->cmos->size(), 64u);
}

// Writes reach the file only at a commit, together and exactly as written: a checksum, right
// or wrong, is the program's to store. Reads show the writes before the commit, and writes that
// are never committed never reach the file, also when the run lets the CMOS go.
TEST_F(CmosFile, WritesReachTheFileAtTheCommitAsTheyAre) {
  struct Case {
    const char* what;
    bool checksum_ok;
    bool write_sum;  // the writes set 2Eh/2Fh themselves (to 12h 34h)
  } cases[] = {
      {"right checksum", true, false},
      {"wrong checksum", false, false},
      {"checksum written", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> before = pattern(256, c.checksum_ok);
    write_bytes(image, before);
    {
      auto r = open_cmos_file(image);
      ASSERT_TRUE(r) << r.error().message();
      EXPECT_EQ(r->cmos->size(), 256u);
      EXPECT_EQ(r->cmos->read(256), 0xFF);
      EXPECT_FALSE(r->cmos->write(256, 0x00));  // no such register
      ASSERT_TRUE(r->cmos->write(0x12, 0xF0));
      ASSERT_TRUE(r->cmos->write(0x19, 47));
      std::vector<uint8_t> expected = before;
      expected[0x12] = 0xF0;
      expected[0x19] = 47;
      if (c.write_sum) {
        ASSERT_TRUE(r->cmos->write(0x2E, 0x12));
        ASSERT_TRUE(r->cmos->write(0x2F, 0x34));
        expected[0x2E] = 0x12;
        expected[0x2F] = 0x34;
      }
      EXPECT_EQ(r->cmos->read(0x19), 47);  // reads show the writes
      EXPECT_EQ(read_bytes(image), before) << "saved before the commit";
      ASSERT_TRUE(r->cmos->commit());
      EXPECT_EQ(read_bytes(image), expected);
      EXPECT_FALSE(r->cmos->failure());
      ASSERT_TRUE(r->cmos->write(0x40, 0x99));  // never committed
      EXPECT_EQ(r->cmos->read(0x40), 0x99);
      r->cmos.reset();
      EXPECT_EQ(read_bytes(image), expected);
    }
    EXPECT_EQ(folder(), std::vector<std::string>{"at.cmos"}) << "left files behind";
  }
}

TEST_F(CmosFile, RefusesUnusableImages) {
  std::filesystem::create_directory(dir.file("folder"));
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  struct Case {
    const char* what;
    bool make;  // false: do not create a regular file
    std::size_t size;
    std::string path;
    const char* reason;  // nullptr: accepted
  } cases[] = {
      {"empty", true, 0, dir.file("empty.cmos"), "0 bytes (a CMOS image is 64, 128, 256 or 512"},
      {"63 bytes", true, 63, dir.file("63.cmos"), "not a CMOS image: 63 bytes"},
      {"64 bytes", true, 64, dir.file("64.cmos"), nullptr},
      {"512 bytes", true, 512, dir.file("512.cmos"), nullptr},
      {"65 bytes", true, 65, dir.file("65.cmos"), "not a CMOS image: 65 bytes"},
      {"65536 bytes", true, 65536, dir.file("64k.cmos"), "not a CMOS image: 65536 bytes"},
      {"a folder", false, 0, dir.file("folder"), "not a regular file"},
      {"a named pipe", false, 0, dir.file("pipe"), "not a regular file"},
      {"in a missing folder", false, 0, dir.file("nowhere/at.cmos"), "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.make) write_bytes(c.path, std::vector<uint8_t>(c.size, 0x00));
    auto r = open_cmos_file(c.path);
    if (c.reason == nullptr) {
      EXPECT_TRUE(r) << r.error().message();
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message().find(c.path), std::string::npos) << r.error().message();
    EXPECT_NE(r.error().message().find(c.reason), std::string::npos) << r.error().message();
    if (c.make) {
      EXPECT_EQ(read_bytes(c.path).size(), c.size);  // untouched
    }
  }
}

// While one run holds an image, every other name for it is refused, also after the first run
// has replaced the file; once it lets go, each name can be opened again.
TEST_F(CmosFile, LockHoldsTheImageByEveryName) {
  namespace fs = std::filesystem;
  fs::create_directory(dir.file("nvr"));
  const std::string real = dir.file("nvr/ibmat.nvr");
  const std::vector<uint8_t> before = pattern(128, true);
  write_bytes(real, before);
  fs::create_symlink("nvr/ibmat.nvr", dir.file("link.nvr"));
  fs::create_symlink(dir.file("link.nvr"), dir.file("link-to-link.nvr"));
  fs::create_hard_link(real, dir.file("nvr/hard.nvr"));
  fs::create_directory_symlink("nvr", dir.file("linked-folder"));
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path());
  const struct {
    const char* what;
    std::string name;
  } names[] = {
      {"relative", "nvr/ibmat.nvr"},
      {"absolute", real},
      {"with dots", dir.file("nvr/../nvr/./ibmat.nvr")},
      {"symbolic link", "link.nvr"},
      {"link to a link", dir.file("link-to-link.nvr")},
      {"hard link", "nvr/hard.nvr"},
      {"linked folder", "linked-folder/ibmat.nvr"},
  };
  for (const auto& holder : {names[0], names[3], names[5]}) {
    SCOPED_TRACE(std::string("held by its ") + holder.what + " name");
    auto first = open_cmos_file(holder.name);
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_NE(first->warning.find("has 2 names (hard links)"), std::string::npos) << first->warning;
    for (int saved = 0; saved < 2; ++saved) {
      for (const auto& n : names) {
        SCOPED_TRACE(std::string(n.what) + (saved ? ", after a save" : ""));
        auto second = open_cmos_file(n.name);
        ASSERT_FALSE(second);
        EXPECT_NE(second.error().message().find("in use by another run"), std::string::npos)
            << second.error().message();
      }
      ASSERT_TRUE(first->cmos->write(0x40, static_cast<uint8_t>(0x40 + saved)));
      ASSERT_TRUE(first->cmos->commit());
    }
    first->cmos.reset();
    EXPECT_TRUE(fs::is_symlink(dir.file("link.nvr")));
    EXPECT_EQ(read_bytes(holder.name)[0x40], 0x41);
    for (const auto& n : names) {
      SCOPED_TRACE(std::string(n.what) + ", let go");
      EXPECT_TRUE(open_cmos_file(n.name));
    }
    write_bytes(real, before);
    fs::remove(dir.file("nvr/hard.nvr"));  // a save leaves the hard link with the old file
    fs::create_hard_link(real, dir.file("nvr/hard.nvr"));
  }
  fs::current_path(cwd);

  // A dangling link: the image is created where the link leads.
  const std::string link = dir.file("new.nvr");
  fs::create_symlink("nvr/new.nvr", link);
  auto r = open_cmos_file(link);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_bytes(dir.file("nvr/new.nvr")),
            machine::default_cmos_contents(machine::kCmosDefaultSize));
}

// What a stopped run left beside the image goes at the next open: only files of our own
// naming pattern for this image, and only when no run holds the image.
TEST_F(CmosFile, StaleTemporaryFilesOfOursGoAtTheNextOpen) {
  write_bytes(image, pattern(64, true));
  const std::vector<std::string> ours = {"at.cmos.geomatch-Ab12Cd", "at.cmos.geomatch-000000"};
  const std::vector<std::string> others = {"at.cmos.geomatch-Ab12C",
                                           "at.cmos.geomatch-Ab12Cd7",
                                           "at.cmos.geomatch-Ab_2Cd",
                                           "at.cmos.tmp.Ab12Cd",
                                           "other.cmos.geomatch-Ab12Cd",
                                           "xat.cmos.geomatch-Ab12Cd",
                                           "at.cmos.lock"};
  for (const auto& n : ours) write_bytes(dir.file(n), {1, 2, 3});
  for (const auto& n : others) write_bytes(dir.file(n), {1, 2, 3});
  std::filesystem::create_directory(dir.file("at.cmos.geomatch-folder"));
  std::filesystem::create_symlink("at.cmos", dir.file("at.cmos.geomatch-linkXY"));
  std::vector<std::string> kept = others;
  kept.push_back("at.cmos");
  kept.push_back("at.cmos.geomatch-folder");
  kept.push_back("at.cmos.geomatch-linkXY");
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> all = kept;
  all.insert(all.end(), ours.begin(), ours.end());
  std::sort(all.begin(), all.end());

  {
    // While another run holds the image, nothing is removed.
    auto holder = machine::CmosImage::open(dir.file("at.cmos.geomatch-linkXY"));
    ASSERT_TRUE(holder) << holder.error().message();
  }
  EXPECT_EQ(folder(), kept) << "symbolic link of our pattern: ours not removed by it";
  for (const auto& n : ours) write_bytes(dir.file(n), {1, 2, 3});
  {
    auto holder = open_cmos_file(image);
    ASSERT_TRUE(holder);
    for (const auto& n : ours) write_bytes(dir.file(n), {1, 2, 3});
    EXPECT_FALSE(open_cmos_file(image));
    EXPECT_EQ(folder(), all);
  }
  auto r = open_cmos_file(image);
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(folder(), kept);
}

// Every step of a save that can fail, failing in turn: the file keeps its old contents, reads
// show them, nothing is left beside it, and the failure names the file, the step and the reason.
TEST_F(CmosFile, FailedSaveKeepsTheOldContentsAtEveryStep) {
  const std::vector<uint8_t> before = pattern(128, true);
  write_bytes(image, before);
  auto r = open_cmos_file(image);
  ASSERT_TRUE(r) << r.error().message();
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE(step);
    ASSERT_LT(step, 20) << "a save never succeeded";
    machine::inject_replace_fault(step, ENOSPC);
    ASSERT_TRUE(r->cmos->write(0x12, 0x30));
    const machine::Result<void> saved = r->cmos->commit();
    machine::inject_replace_fault(0, 0);
    if (saved) break;
    EXPECT_EQ(r->cmos->read(0x12), before[0x12]);
    EXPECT_EQ(read_bytes(image), before);
    EXPECT_EQ(folder(), std::vector<std::string>{"at.cmos"});
    const std::string why = saved.error().message();
    EXPECT_EQ(saved.error().code, ENOSPC);
    EXPECT_EQ(r->cmos->failure().value().message(), why) << "not kept for the end of the run";
    EXPECT_EQ(why.rfind(image + ": could not be saved (", 0), 0u) << why;
    EXPECT_NE(why.find("No space left on device"), std::string::npos) << why;
  }
  EXPECT_GE(step, 6) << "fewer fallible steps than expected";
  EXPECT_EQ(r->cmos->read(0x12), 0x30);
  EXPECT_EQ(read_bytes(image)[0x12], 0x30);
}

TEST_F(CmosFile, ImageThatCannotBeWrittenIsUsedReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  std::vector<uint8_t> before = pattern(64);
  write_bytes(image, before);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(image.c_str(), 0644);
  const int result = as_unprivileged_user([&] {
    auto r = open_cmos_file(image);
    if (!r) return 11;
    if (r->warning.find("cannot be written") == std::string::npos) return 12;
    r->cmos->write(0x12, 0x30);
    if (r->cmos->commit()) return 15;
    if (r->cmos->read(0x12) != before[0x12]) return 14;  // the read-back shows the failure
    const auto failure = r->cmos->failure();
    if (!failure || failure->message().find("could not be saved") == std::string::npos) return 13;
    return 0;
  });
  EXPECT_EQ(result, 0)
      << "10 setuid, 11 refused, 12 no warning, 13 no failure, 14 changed, 15 committed";
  EXPECT_EQ(read_bytes(image), before);
}

// An image the user may not read is refused by name, and nothing is left beside it.
TEST_F(CmosFile, UnreadableImageIsRefusedAndLeavesNothingBehind) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  write_bytes(image, pattern(64));
  ::chmod(dir.path().c_str(), 0777);
  ::chmod(image.c_str(), 0600);
  const int result = as_unprivileged_user([&] {
    auto r = open_cmos_file(image);
    if (r) return 11;
    if (r.error().message().find(image) == std::string::npos) return 12;
    if (r.error().message().find("Permission denied") == std::string::npos) return 13;
    return 0;
  });
  EXPECT_EQ(result, 0) << "10 setuid, 11 accepted, 12 unnamed, 13 other reason";
  EXPECT_EQ(folder(), std::vector<std::string>{"at.cmos"});
}

// A save keeps the owner, group and mode of the image it replaces: saved by root for another
// user, and by that user (unprivileged) in a folder of theirs.
TEST_F(CmosFile, SaveKeepsOwnerGroupAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the image another owner";
  constexpr uid_t kUser = 65534;
  constexpr gid_t kGroup = 65534;
  ::chmod(dir.path().c_str(), 0777);
  struct Case {
    const char* what;
    mode_t mode;
    bool as_user;
  } cases[] = {
      {"root saving, mode 640", 0640, false},
      {"root saving, mode 604", 0604, false},
      {"the owner saving, mode 640", 0640, true},
      {"the owner saving, mode 600", 0600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(image, pattern(128, true));
    ASSERT_EQ(::chown(image.c_str(), kUser, kGroup), 0);
    ASSERT_EQ(::chmod(image.c_str(), c.mode), 0);
    auto install = [&] {
      auto r = open_cmos_file(image);
      if (!r || !r->warning.empty()) return 11;
      r->cmos->write(0x12, 0x30);
      return r->cmos->commit() && r->cmos->read(0x12) == 0x30 ? 0 : 12;
    };
    const int result = c.as_user ? as_unprivileged_user(install) : install();
    EXPECT_EQ(result, 0) << "10 setuid, 11 not writable, 12 not saved";
    struct stat st {};
    ASSERT_EQ(::stat(image.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(read_bytes(image)[0x12], 0x30);
  }
}

}  // namespace
}  // namespace gm::test
