#include "fuzz/harness.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "cli/options.h"
#include "commands/commands.h"
#include "frontends/headless.h"
#include "frontends/key_script.h"
#include "runner/runner.h"
#include "shell/run.h"

namespace gm::fuzz {

namespace {

constexpr std::array<std::string_view, 5> names = {"rom", "rom-pair", "cmos", "keys", "disk-image"};

// Keys that take a run over every screen a ROM image shapes: the system check (forced to AT
// mode, so that the table is used whatever the model byte says), the table listed to the
// screen and to a file, the best type of models all over the catalogue, and both
// installations, which end in a restart and the power-on check.
constexpr std::string_view rom_keys =
    "ccoc"
    "21cccc<Esc>23T.TXT<Enter><Esc>"
    "1<Down><Down><PgDn><PgDn><End><Up>0yyc1yyc<Esc><Esc>";

// Keys for a CMOS image: the drive types it names on the system-check screen, in the
// installation dialog, then an installation into each drive and the power-on check.
constexpr std::string_view cmos_keys = "ccc1<Down><Down>0yyc<PgDn><PgDn><End><Up>1yyc<Esc><Esc>";

// A folder of this process's own for the files a run writes, removed at exit; the working
// folder, so that listing files typed in a key script land there too.
class Scratch {
 public:
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "geomatch-fuzz-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("no scratch folder");
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::current_path(dir_.parent_path(), ec);
    std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

const std::filesystem::path& scratch() {
  static const Scratch s;
  return s.dir();
}

std::string write_file(const std::string& name, std::span<const uint8_t> bytes) {
  const std::string path = (scratch() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<uint8_t> script(std::string_view keys) {
  return frontends::parse_key_script(keys).value();
}

// What a run writes is removed, so that every run starts from the same files.
void clear_scratch() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(scratch(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// A VHD's footer (its last 512 bytes) and dynamic header (1,024 bytes at the footer's data
// offset) with their checksums made right, so that a mutation reaches what lies behind them.
std::vector<uint8_t> vhd_summed(std::span<const uint8_t> input) {
  std::vector<uint8_t> b(input.begin(), input.end());
  auto be = [&b](std::size_t at, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  auto sum = [&b](std::size_t at, std::size_t len, std::size_t sum_at) {
    uint32_t s = 0;
    for (std::size_t i = 0; i < len; ++i)
      if (i < sum_at || i >= sum_at + 4) s += b[at + i];
    s = ~s;
    for (int i = 0; i < 4; ++i)
      b[at + sum_at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(s >> (24 - 8 * i));
  };
  if (b.size() < 512) return b;
  const std::size_t footer = b.size() - 512;
  if (std::memcmp(&b[footer], "conectix", 8) != 0) return b;
  sum(footer, 512, 64);
  const uint64_t header = be(footer + 16, 8);
  if (header <= footer && footer - header >= 1024 && std::memcmp(&b[header], "cxsparse", 8) == 0)
    sum(static_cast<std::size_t>(header), 1024, 36);
  return b;
}

}  // namespace

std::optional<Target> target_named(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<Target>(i);
  return std::nullopt;
}

std::vector<std::string_view> target_names() { return {names.begin(), names.end()}; }

int run_input(Target target, std::span<const uint8_t> input) {
  clear_scratch();
  static std::FILE* const sink = std::fopen("/dev/null", "w");
  if (target == Target::disk_image) {
    // Named as the file itself, so that a VMDK descriptor's extent can be the input too.
    const std::string path = write_file("disk.img", vhd_summed(input));
    const std::array<const char*, 2> args = {"--disk-image", path.c_str()};
    return commands::report_command(args, runner::HostIo{.out = sink, .err = sink});
  }
  cli::Options o;
  o.delay_ms = 0;
  o.printer = (scratch() / "printer.prn").string();
  switch (target) {
    case Target::rom:
      o.rom = write_file("system.rom", input);
      o.keys = script(rom_keys);
      break;
    case Target::rom_pair: {
      // The first half is the even chip, the second the odd one (a longer odd half when the
      // input has an odd length, which the loader refuses as two chips of unequal size).
      const std::size_t half = input.size() / 2;
      o.rom_even = write_file("even.rom", input.first(half));
      o.rom_odd = write_file("odd.rom", input.subspan(half));
      o.keys = script(rom_keys);
      break;
    }
    case Target::cmos:
      o.cmos = write_file("cmos.nvr", input);
      o.keys = script(cmos_keys);
      break;
    case Target::keys: {
      auto parsed = frontends::parse_key_script(
          std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
      if (!parsed) return -1;
      o.keys = std::move(*parsed);
      break;
    }
    case Target::disk_image:
      break;
  }
  runner::HostIo io;
  io.out = sink;
  io.err = sink;
  shell::reset_program_state();
  const int status = runner::run_host(
      o, [] { shell::main(); }, io);
  shell::reset_program_state();
  return status;
}

}  // namespace gm::fuzz
