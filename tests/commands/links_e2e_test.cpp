// Links as the kernel means them: a file the program writes is reached through the kernel's own
// lookup of the name given, so the system's protection of links in shared sticky folders
// (fs.protected_symlinks) holds for it as for any program. Another user's link in such a
// folder leads nowhere, for root and for an unprivileged user alike; one's own link is followed.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/cmos_image.h"
#include "support/e2e.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";

// fs.protected_symlinks = 1 while the test runs (it is one setting for the whole system: set
// only where it was off, and put back).
class ProtectedLinks {
 public:
  ProtectedLinks() {
    std::ifstream(kSetting) >> before_;
    if (before_ == "1") return;
    std::ofstream(kSetting) << "1";
    std::string now;
    std::ifstream(kSetting) >> now;
    set_ = now == "1";
  }
  ~ProtectedLinks() {
    if (set_) std::ofstream(kSetting) << before_;
  }
  ProtectedLinks(const ProtectedLinks&) = delete;
  ProtectedLinks& operator=(const ProtectedLinks&) = delete;
  [[nodiscard]] bool on() const { return before_ == "1" || set_; }

 private:
  std::string before_;
  bool set_ = false;
};

// Runs the program as uid (and its own group) in cwd, output captured.
Result run_as(uid_t uid, const std::vector<std::string>& args, const std::string& cwd) {
  ChildSetup setup;
  setup.before_exec = [uid] {
    if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
      _exit(126);
  };
  return run_geomatch(args, cwd, GM_BINARY, setup);
}

// A link at name leading to target, owned by uid.
void link_of(uid_t uid, const std::string& target, const std::string& name) {
  fs::create_symlink(target, name);
  ASSERT_EQ(::lchown(name.c_str(), uid, uid), 0);
}

TEST(Links, AnotherUsersLinkInASharedFolderIsRefusedAsTheKernelRefusesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the links of another user";
  const ProtectedLinks protection;
  if (!protection.on()) GTEST_SKIP() << "fs.protected_symlinks is off and cannot be set here";
  // As root, against a link of nobody; as nobody, against a link of another unprivileged user.
  for (const auto& [user, other] : {std::pair<uid_t, uid_t>{0, 65534}, {65534, 65533}}) {
    SCOPED_TRACE("run as uid " + std::to_string(user));
    TempDir top;
    ::chmod(top.path().c_str(), 0755);
    const std::string shared = top.file("shared"), own = top.file("own");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    fs::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), user, user), 0);
    ::chmod(own.c_str(), 0700);
    std::vector<uint8_t> image = emulator_cmos(128);
    image[0x2F] ^= 0x11;  // a wrong checksum, which --fix-checksum would mend
    write_bytes(own + "/machine.nvr", image);
    const std::string listing = "the user's own text\r\n";
    { std::ofstream(own + "/list.txt") << listing; }
    for (const char* f : {"/machine.nvr", "/list.txt"})
      ASSERT_EQ(::chown((own + f).c_str(), user, user), 0);
    link_of(other, "../own/machine.nvr", shared + "/machine.nvr");
    link_of(other, "../own/new.nvr", shared + "/new.nvr");
    link_of(other, "../own/list.txt", shared + "/list.txt");
    link_of(other, "../own/new.txt", shared + "/new.txt");

    struct Case {
      const char* what;
      std::vector<std::string> args;
    } cases[] = {
        {"a CMOS image", {"cmos", "shared/machine.nvr", "--fix-checksum", "--yes"}},
        {"an installation", {"--cmos", "shared/machine.nvr", "--keys", "ccc10yy"}},
        {"a new CMOS image", {"--cmos", "shared/new.nvr", "--keys", ""}},
        {"a listing", {"--keys", "ccc33shared/list.txt<Enter>y", "--screen", "-"}},
        {"a new listing", {"--keys", "ccc33shared/new.txt<Enter>y", "--screen", "-"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const Result r = run_as(user, c.args, top.path());
      EXPECT_TRUE(has(r.err + r.out, "Permission denied")) << r.err << r.out;
      EXPECT_EQ(read_bytes(own + "/machine.nvr"), image);
      EXPECT_EQ(slurp(own + "/list.txt"), listing);
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(own)) names.push_back(e.path().filename());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"list.txt", "machine.nvr"}));
    }

    // The user's own links in the same folder are followed, to the files they lead to.
    for (const char* name : {"/machine.nvr", "/new.nvr", "/list.txt", "/new.txt"}) {
      fs::remove(shared + name);
      link_of(user, std::string("../own") + name, shared + name);
    }
    Result r = run_as(user, {"cmos", "shared/machine.nvr", "--fix-checksum", "--yes"}, top.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(machine::cmos_checksum_ok(read_bytes(own + "/machine.nvr")));
    r = run_as(user, {"--cmos", "shared/new.nvr", "--keys", ""}, top.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(own + "/new.nvr").size(), machine::kCmosDefaultSize);
    r = run_as(user, {"--keys", "ccc33shared/list.txt<Enter>y"}, top.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(slurp(own + "/list.txt"), listing);
    r = run_as(user, {"--keys", "ccc33shared/new.txt<Enter>"}, top.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(own + "/new.txt"), slurp(own + "/list.txt"));
    for (const char* name : {"/machine.nvr", "/new.nvr", "/list.txt", "/new.txt"})
      EXPECT_TRUE(fs::is_symlink(shared + name)) << name;
  }
}

}  // namespace
}  // namespace gm::test
