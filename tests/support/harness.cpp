/*
 * Runs program code against an emulated PC in the test process and reads its screen back. The
 * constructor queues the keys and builds the run context on the front end; run() then turns a
 * thrown RunEnd into a return value. Screen strings are put together from single cells, read
 * afresh at each call.
 */
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "frontends/key_script.h"
#include "machine/text_screen.h"
#include "runner/runner.h"
#include "shell/run.h"

namespace gm::test {

TestPc::TestPc(std::string_view keys, machine::PcConfig config) {
  // A bad script throws here, before run_ exists, and the destructor then does not run.
  add_keys(keys);
  run_ = std::make_unique<shell::RunContext>(std::move(config), front_);
  runner::know_bios_family(run_->pc());
}

// The reset comes while run_ still exists; members go afterwards, run_ before front_.
TestPc::~TestPc() { shell::reset_program_state(); }

void TestPc::add_keys(std::string_view script) {
  auto parsed = frontends::parse_key_script(script);
  if (!parsed) throw std::invalid_argument(parsed.error().message());
  front_.add_keys(*parsed);
}

std::optional<machine::RunEnd> TestPc::run(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const machine::RunEnd& end) {
    return end;
  }
  return std::nullopt;
}

uint8_t TestPc::ch(int col, int row) const {
  return machine::cell_at(run_->pc().screen().cells, col, row).ch;
}

uint8_t TestPc::attr(int col, int row) const {
  return machine::cell_at(run_->pc().screen().cells, col, row).attr;
}

std::string TestPc::text(int col, int row, int len) const {
  std::string s;
  // Columns past 79 are dropped: text(78, r, 5) gives 2 characters.
  for (int i = 0; i < len && col + i < 80; ++i) s.push_back(static_cast<char>(ch(col + i, row)));
  return s;
}

std::string TestPc::row(int r) const { return text(0, r, 80); }

bool TestPc::attrs(int col, int row, int len, uint8_t a) const {
  for (int i = 0; i < len; ++i)
    if (attr(col + i, row) != a) return false;
  return true;
}

std::string TestPc::dump() const {
  std::string s;
  for (int r = 0; r < 25; ++r) s += row(r) + "\n";
  return s;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "geomatch-test-XXXXXX").string();
  // mkdtemp fills in the X's within tmpl, so path_ is taken only afterwards.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const {
  return (std::filesystem::path(path_) / name).string();
}

}  // namespace gm::test
