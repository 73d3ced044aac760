// A headless emulated PC in the test process, installed as the current machine, with the
// program's globals put back as at load, and small look-ups of screen cells.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frontends/headless.h"
#include "machine/emulated_pc.h"
#include "machine/run_end.h"
#include "shell/run_context.h"
#include "support/roms.h"

namespace gm::test {

class TestPc {
 public:
  // keys: a key script as --keys takes it.
  explicit TestPc(std::string_view keys = "", machine::PcConfig config = {});
  ~TestPc();
  TestPc(const TestPc&) = delete;
  TestPc& operator=(const TestPc&) = delete;

  machine::EmulatedPc& pc() { return run_->pc(); }
  void add_keys(std::string_view script);
  [[nodiscard]] std::size_t keys_left() const { return front_.keys_left(); }

  // Runs fn; returns how the run ended when it unwound (keys ran out, restart, terminate),
  // nullopt when fn returned.
  std::optional<machine::RunEnd> run(const std::function<void()>& fn);

  // Screen cells of the visible page. Characters come back as code page 437 bytes.
  [[nodiscard]] uint8_t ch(int col, int row) const;
  [[nodiscard]] uint8_t attr(int col, int row) const;
  [[nodiscard]] std::string text(int col, int row, int len) const;
  [[nodiscard]] std::string row(int r) const;  // all 80 characters of a row
  // True when the len cells from (col, row) all have attribute a.
  [[nodiscard]] bool attrs(int col, int row, int len, uint8_t a) const;
  // The whole screen, rows joined by '\n' (for failure messages).
  [[nodiscard]] std::string dump() const;

 private:
  frontends::HeadlessFrontEnd front_;
  std::unique_ptr<shell::RunContext> run_;
};

// A temporary folder, removed with its contents at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string file(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace gm::test
