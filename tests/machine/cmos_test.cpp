#include "machine/cmos.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "machine/fake_front.h"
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

TEST(CmosDefault, IsAValidAtSetup) {
  std::vector<uint8_t> b = machine::default_cmos_contents();
  ASSERT_EQ(b.size(), 64u);
  EXPECT_EQ(b[0x32], 0x19);
  EXPECT_EQ(b[0x12], 0x20);
  EXPECT_EQ(b[0x15] | (b[0x16] << 8), 640);
  unsigned sum = 0;
  for (std::size_t r = 0x10; r <= 0x2D; ++r) sum += b[r];
  EXPECT_EQ((b[0x2E] << 8) | b[0x2F], static_cast<int>(sum));
  EXPECT_EQ(machine::make_memory_cmos()->size(), 64u);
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
  static std::vector<uint8_t> pattern(std::size_t n) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + 5);
    return v;
  }
};

TEST_F(CmosFile, MissingImageIsCreatedWithTheDefaultSetup) {
  machine::CmosOpenResult r = open_cmos_file(image);
  ASSERT_TRUE(r.cmos) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.warning, "");
  EXPECT_EQ(read_bytes(image), machine::default_cmos_contents());
}

TEST_F(CmosFile, WriteSavesOneByteAndKeepsTheRestAndTheSize) {
  std::vector<uint8_t> before = pattern(256);
  write_bytes(image, before);
  {
    machine::CmosOpenResult r = open_cmos_file(image);
    ASSERT_TRUE(r.cmos) << r.error;
    EXPECT_EQ(r.cmos->size(), 256u);
    EXPECT_EQ(r.cmos->read(0x12), before[0x12]);
    EXPECT_EQ(r.cmos->read(256), 0xFF);
    ASSERT_TRUE(r.cmos->write(0x12, 0x2F));
    EXPECT_FALSE(r.cmos->write(256, 0x00));  // no such register
    std::vector<uint8_t> expected = before;
    expected[0x12] = 0x2F;
    EXPECT_EQ(read_bytes(image), expected);  // saved at once, not at close
  }
  machine::CmosOpenResult again = open_cmos_file(image);
  ASSERT_TRUE(again.cmos) << again.error;
  EXPECT_EQ(again.cmos->read(0x12), 0x2F);
}

TEST_F(CmosFile, RefusesUnusableImages) {
  std::filesystem::create_directory(dir.file("folder"));
  struct Case {
    const char* what;
    bool make;  // false: do not create a regular file
    std::size_t size;
    std::string path;
    const char* reason;  // nullptr: accepted
  } cases[] = {
      {"empty", true, 0, dir.file("empty.cmos"), "too small"},
      {"63 bytes", true, 63, dir.file("63.cmos"), "too small"},
      {"64 bytes", true, 64, dir.file("64.cmos"), nullptr},
      {"65536 bytes", true, 65536, dir.file("64k.cmos"), nullptr},
      {"65537 bytes", true, 65537, dir.file("big.cmos"), "too large"},
      {"a folder", false, 0, dir.file("folder"), "not a regular file"},
      {"in a missing folder", false, 0, dir.file("nowhere/at.cmos"), "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.make) write_bytes(c.path, std::vector<uint8_t>(c.size, 0x00));
    machine::CmosOpenResult r = open_cmos_file(c.path);
    if (c.reason == nullptr) {
      EXPECT_TRUE(r.cmos) << r.error;
      continue;
    }
    EXPECT_FALSE(r.cmos);
    EXPECT_NE(r.error.find(c.path), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    if (c.make) {
      EXPECT_EQ(read_bytes(c.path).size(), c.size);  // untouched
    }
  }
}

TEST_F(CmosFile, SecondRunIsRefusedWhileTheFirstHoldsTheImage) {
  machine::CmosOpenResult first = open_cmos_file(image);
  ASSERT_TRUE(first.cmos) << first.error;
  ASSERT_TRUE(first.cmos->write(0x19, 47));  // the lock survives the file being replaced
  machine::CmosOpenResult second = open_cmos_file(image);
  EXPECT_FALSE(second.cmos);
  EXPECT_NE(second.error.find("in use by another run"), std::string::npos) << second.error;
  first.cmos.reset();
  machine::CmosOpenResult third = open_cmos_file(image);
  EXPECT_TRUE(third.cmos) << third.error;
}

TEST_F(CmosFile, ImageNamedThroughALinkIsTheFileTheLinkLeadsTo) {
  std::filesystem::create_directory(dir.file("nvr"));
  const std::string real = dir.file("nvr/ibmat.nvr");
  std::vector<uint8_t> before = pattern(128);
  write_bytes(real, before);
  struct Case {
    const char* what;
    std::string link;
    std::string target;  // as the link holds it
  } cases[] = {
      {"relative link", dir.file("at.nvr"), "nvr/ibmat.nvr"},
      {"absolute link", dir.file("abs.nvr"), real},
      {"link to a link", dir.file("twice.nvr"), "at.nvr"},
  };
  uint8_t value = 0x30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_symlink(c.target, c.link);
    machine::CmosOpenResult r = open_cmos_file(c.link);
    ASSERT_TRUE(r.cmos) << r.error;
    ASSERT_TRUE(r.cmos->write(0x12, value));
    EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    std::vector<uint8_t> expected = before;
    expected[0x12] = value;
    EXPECT_EQ(read_bytes(real), expected);
    // The same image by its own name is in use while the link's run holds it.
    machine::CmosOpenResult other = open_cmos_file(real);
    EXPECT_FALSE(other.cmos);
    EXPECT_NE(other.error.find("in use by another run"), std::string::npos) << other.error;
    ++value;
  }

  // A dangling link: the image is created where the link leads.
  const std::string link = dir.file("new.nvr");
  std::filesystem::create_symlink("nvr/new.nvr", link);
  machine::CmosOpenResult r = open_cmos_file(link);
  ASSERT_TRUE(r.cmos) << r.error;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(dir.file("nvr/new.nvr")), machine::default_cmos_contents());
}

TEST_F(CmosFile, ImageThatCannotBeWrittenIsUsedReadOnly) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  std::vector<uint8_t> before = pattern(64);
  write_bytes(image, before);
  ::chmod(dir.path().c_str(), 0755);
  ::chmod(image.c_str(), 0644);
  const int result = as_unprivileged_user([&] {
    machine::CmosOpenResult r = open_cmos_file(image);
    if (!r.cmos) return 11;
    if (r.warning.find("cannot be written") == std::string::npos) return 12;
    if (r.cmos->write(0x12, 0x30)) return 13;
    if (r.cmos->read(0x12) != before[0x12]) return 14;  // the read-back shows the failure
    return 0;
  });
  EXPECT_EQ(result, 0) << "10 setuid, 11 refused, 12 no warning, 13 write ok, 14 changed";
  EXPECT_EQ(read_bytes(image), before);
}

// An image the user may not read is refused by name, and no lock file is left beside it.
TEST_F(CmosFile, UnreadableImageIsRefusedAndLeavesNothingBehind) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  write_bytes(image, pattern(64));
  ::chmod(dir.path().c_str(), 0777);
  ::chmod(image.c_str(), 0600);
  const int result = as_unprivileged_user([&] {
    machine::CmosOpenResult r = open_cmos_file(image);
    if (r.cmos) return 11;
    if (r.error.find(image) == std::string::npos) return 12;
    if (r.error.find("Permission denied") == std::string::npos) return 13;
    return 0;
  });
  EXPECT_EQ(result, 0) << "10 setuid, 11 accepted, 12 unnamed, 13 other reason";
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"at.cmos"});
}

// A run killed at any moment leaves the image with either the old or the new contents.
TEST_F(CmosFile, KilledWriterLeavesOldOrNewContents) {
  const std::vector<uint8_t> base = pattern(128);
  write_bytes(image, base);
  std::mt19937 rng(20240601);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      machine::CmosOpenResult r = open_cmos_file(image);
      if (!r.cmos) ::_exit(1);
      // Registers 40h and 41h move in step; any state in between is one write.
      for (unsigned i = r.cmos->read(0x41);; ++i) {
        r.cmos->write(0x40, static_cast<uint8_t>(i + 1));
        r.cmos->write(0x41, static_cast<uint8_t>(i + 1));
        if (ready[1] >= 0) {  // saving has begun: the parent may kill at any moment now
          (void)!::write(ready[1], "x", 1);
          ::close(ready[1]);
          ready[1] = -1;
        }
      }
    }
    ::close(ready[1]);
    char started = 0;
    ASSERT_EQ(::read(ready[0], &started, 1), 1) << "the writer never saved";
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    std::vector<uint8_t> now = read_bytes(image);
    ASSERT_EQ(now.size(), base.size());
    for (std::size_t i = 0; i < base.size(); ++i)
      if (i != 0x40 && i != 0x41) {
        ASSERT_EQ(now[i], base[i]) << "byte " << i;
      }
    uint8_t step = static_cast<uint8_t>(now[0x40] - now[0x41]);
    EXPECT_TRUE(step == 0 || step == 1) << int{now[0x40]} << " " << int{now[0x41]};
  }
  EXPECT_NE(read_bytes(image)[0x41], base[0x41]) << "the writers never saved anything";
}

}  // namespace
}  // namespace gm::test
