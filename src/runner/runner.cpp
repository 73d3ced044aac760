// The host's runner: files, machine, front end, run, exit status.
#include "runner/runner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "biostable/biostable.h"
#include "frontends/headless.h"
#include "frontends/key_script.h"
#include "frontends/screen_png.h"
#include "frontends/terminal.h"
#include "machine/cmos.h"
#include "machine/fd.h"
#include "machine/file_replace.h"
#include "machine/printable.h"
#include "machine/rom.h"
#include "machine/run_end.h"
#include "runner/output.h"
#include "shell/run_context.h"

namespace gm::runner {
namespace {

constexpr int kTerminalDelayMs = 5;

// Writes text to path ("-": out) whole: a file there keeps its old contents unless all of text
// could be written. Returns an error line, empty on success.
std::string write_dump(const std::string& option, const std::string& path, const std::string& text,
                       std::FILE* out) {
  std::string why;
  if (path == "-")
    why = write_checked(out, text);
  else if (const auto written = machine::write_whole_file(path, text); !written)
    why = written.error().message();
  if (why.empty()) return {};
  return option + " " + machine::printable(path) + ": could not be written (" + why + ")";
}

// A dump file named on the command line must be possible to write at the stop: its folder
// exists and the name is no folder. Returns an error line, empty when it is usable.
std::string dump_path_error(const std::string& option, const std::string& path) {
  if (path.empty() || path == "-") return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(folder, ec))
    return option + " " + machine::printable(path) + ": no such folder";
  if (fs::is_directory(p, ec)) return option + " " + machine::printable(path) + ": is a folder";
  return {};
}

// What a CMOS holds now (reads of a CMOS in memory change nothing).
std::vector<uint8_t> contents(machine::Cmos& cmos) {
  std::vector<uint8_t> bytes(cmos.size());
  for (std::size_t r = 0; r < bytes.size(); ++r) bytes[r] = cmos.read(r);
  return bytes;
}

// Names and input quoted in line are shown with their terminal controls escaped.
void print_line(std::FILE* err, const std::string& line) {
  std::fprintf(err, "geomatch: %s\n", machine::printable(line).c_str());
}

}  // namespace

ConfigResult build_config(const cli::Options& o) {
  ConfigResult out;
  machine::PcConfig& c = out.config;
  if (!o.rom.empty()) {
    auto r = machine::load_rom(o.rom);
    if (!r) {
      out.error = "--rom ";
      out.error += r.error().message();
      return out;
    }
    c.system_rom = std::move(*r);
  } else if (!o.rom_even.empty()) {
    auto r = machine::load_rom_pair(o.rom_even, o.rom_odd);
    if (!r) {
      out.error = "--rom-pair ";
      out.error += r.error().message();
      return out;
    }
    if (machine::halves_look_swapped(*r)) {
      const std::string even = machine::printable(o.rom_even), odd = machine::printable(o.rom_odd);
      out.error = "--rom-pair " + even + " " + odd +
                  ": the halves look swapped: try --rom-pair ODD EVEN (--rom-pair " + odd + " " +
                  even + ")";
      return out;
    }
    c.system_rom = std::move(*r);
  }
  if (!c.system_rom.empty()) {
    if (const std::string why = machine::not_a_system_bios(c.system_rom); !why.empty()) {
      const std::string given = o.rom.empty() ? "--rom-pair " + machine::printable(o.rom_even) +
                                                    " " + machine::printable(o.rom_odd)
                                              : "--rom " + machine::printable(o.rom);
      out.rom_warnings.push_back(given + ": does not look like a system BIOS (" + why + ")");
    }
  }
  // The system ROM ends at FFFFFh and takes at least segment F000; an adapter ROM must end
  // below it, or it would cover the BIOS the program reads.
  const std::size_t system_size = std::max<std::size_t>(
      std::min<std::size_t>(c.system_rom.size(), machine::kSystemRomWindow), 0x10000);
  const std::size_t system_start = 0x100000 - system_size;
  for (const auto& arg : o.option_roms) {
    auto r = machine::load_option_rom(arg.path, arg.segment);
    if (!r) {
      out.error = "--option-rom ";
      out.error += r.error().message();
      return out;
    }
    if ((std::size_t{arg.segment} << 4) + r->size() > system_start) {
      char why[96];
      std::snprintf(why, sizeof why, ": %zu bytes at segment %04X overlap the system ROM at %05zXh",
                    r->size(), unsigned{arg.segment}, system_start);
      out.error = "--option-rom " + arg.path + why;
      return out;
    }
    c.option_roms.push_back({arg.segment, std::move(*r)});
  }
  c.machine = o.machine;
  c.video_mode = o.video_mode;
  c.printer_path = o.printer;
  c.delay_ms = o.delay_ms.value_or(0);
  if (o.cmos_size && o.cmos.empty()) {
    out.error = "--cmos-size is the size of an image that --cmos creates; give --cmos FILE too";
    return out;
  }
  if (!o.cmos.empty()) {
    auto r = machine::open_cmos_file(o.cmos, o.cmos_size.value_or(machine::kCmosDefaultSize));
    if (!r) {
      out.error = "--cmos ";
      out.error += r.error().message();
      return out;
    }
    if (!r->notice.empty()) out.notices.push_back("--cmos " + r->notice);
    if (!r->warning.empty()) out.warnings.push_back("--cmos " + r->warning);
    if (o.cmos_size && r->notice.empty() && r->cmos->size() != *o.cmos_size)
      out.warnings.push_back("--cmos-size " + std::to_string(*o.cmos_size) + ": " + o.cmos +
                             " is there and keeps its size of " + std::to_string(r->cmos->size()) +
                             " bytes");
    c.cmos = std::move(r->cmos);
  }
  return out;
}

void know_bios_family(machine::EmulatedPc& pc) {
  pc.set_user_types(biostable::recognise_bios_family().user);
}

RunOutcome run_program(const Program& program) {
  RunOutcome out;
  try {
    program();
  } catch (const machine::RunEnd& end) {
    switch (end.reason) {
      case machine::EndReason::restart:
        out.restarted = true;
        break;
      case machine::EndReason::terminated:
        out.status = end.status;
        break;
      case machine::EndReason::keys_ran_out:
        break;
    }
  } catch (const std::exception& e) {
    out.status = 1;
    out.error = e.what();
  } catch (...) {
    out.status = 1;
    out.error = "the run failed for an unknown reason";
  }
  return out;
}

std::string power_on_text(const machine::PowerOnReport& r) {
  // One drive a line under a heading, so that the report fits an 80-column terminal.
  std::string s = "The computer was restarted. Its power-on check found:\n";
  if (!r.cmos_present) return s + "  CMOS: none (a machine of this class has no AT CMOS)\n";
  s += r.checksum_ok ? "  CMOS checksum: valid\n" : "  CMOS checksum: INVALID\n";
  s += "  Drive  Type  Cylinders  Heads  Sectors per track  Write precomp  Landing zone\n";
  for (int d = 0; d < 2; ++d) {
    char line[96];
    const auto& g = r.geometry[d];
    if (r.drive_type[d] == 0) {
      std::snprintf(line, sizeof line, "  %5d  none\n", d);
    } else {
      std::snprintf(line, sizeof line, "  %5d  %4d  %9d  %5d  %17d  %13d  %12d\n", d,
                    r.drive_type[d], g.cyls, g.heads, g.spt, g.wpc, g.lzone);
    }
    s += line;
  }
  return s;
}

// The key script of --keys-file, parsed into o.keys. Returns an error line, empty when usable.
std::string read_keys_file(cli::Options& o) {
  if (o.keys_file.empty()) return {};
  const std::string about = "--keys-file " + o.keys_file + ": ";
  constexpr std::size_t kMaxScript = std::size_t{16} << 20;
  const machine::UniqueFd fd(::open(o.keys_file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return about + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return about + "not a regular file";
  if (static_cast<std::size_t>(st.st_size) > kMaxScript) return about + "larger than 16 MiB";
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  if (const auto read = machine::read_whole(fd.get(), bytes); !read)
    return about + read.error().message();
  // A script written with an editor ends with a line end that is no key.
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  auto parsed = frontends::parse_key_script(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed.error.empty()) return about + parsed.error;
  o.keys = std::move(parsed.bytes);
  return {};
}

int run_host(const cli::Options& given, const Program& program, const HostIo& io) {
  cli::Options o = given;
  if (std::string e = read_keys_file(o); !e.empty()) {
    print_line(io.err, e);
    return 2;
  }
  // Without a key script the run is meant for the terminal; a headless run with no keys makes
  // sense only for its screen dumps.
  const bool dumps = !o.screen.empty() || !o.screen_attrs.empty() || !o.screen_png.empty();
  const bool headless = io.front == nullptr && (o.keys.has_value() || !io.terminal);
  const bool in_terminal = io.front == nullptr && !headless;
  if (io.front == nullptr && !o.keys.has_value() && !io.terminal && !dumps) {
    print_line(io.err, std::string(io.not_a_terminal) +
                           " is not a terminal: give --keys KEYS for a run without one");
    return 2;
  }
  if (in_terminal) {
    const std::string why = frontends::terminal_problem();
    if (!why.empty()) {
      print_line(io.err, why);
      return 2;
    }
  }
  for (const std::string& e :
       {dump_path_error("--screen", o.screen), dump_path_error("--screen-attrs", o.screen_attrs),
        dump_path_error("--screen-png", o.screen_png)}) {
    if (!e.empty()) {
      print_line(io.err, e);
      return 2;
    }
  }
  ConfigResult cfg = build_config(o);
  if (!cfg.error.empty()) {
    print_line(io.err, cfg.error);
    return 2;
  }
  // A warning written just before the terminal is taken over would be wiped at once; in the
  // terminal it is shown over the first screen until a key is read, and written when the
  // terminal is given back.
  if (!in_terminal)
    for (const auto* lines : {&cfg.rom_warnings, &cfg.notices, &cfg.warnings})
      for (const auto& w : *lines) print_line(io.err, w);
  if (!headless && !o.delay_ms) cfg.config.delay_ms = kTerminalDelayMs;

  std::unique_ptr<machine::FrontEnd> front;
  frontends::TerminalFrontEnd* term = nullptr;
  RunOutcome outcome;
  std::optional<shell::RunContext> run;
  machine::EmulatedPc* pc = nullptr;
  std::vector<uint8_t> cmos_at_start;
  bool memory_changed = false;  // the program wrote a CMOS that lives in memory only
  try {
    if (headless) {
      front =
          std::make_unique<frontends::HeadlessFrontEnd>(o.keys.value_or(std::vector<uint8_t>{}));
    } else if (in_terminal) {
      auto t = std::make_unique<frontends::TerminalFrontEnd>();
      term = t.get();
      std::vector<std::string> lines;
      for (const auto* warnings : {&cfg.rom_warnings, &cfg.warnings})
        for (const auto& w : *warnings) lines.push_back("geomatch: " + w);
      if (!lines.empty()) term->show_notice(lines);
      front = std::move(t);
    }
    pc = &run.emplace(std::move(cfg.config), front ? *front : *io.front).pc();
    if (o.cmos.empty()) cmos_at_start = contents(pc->cmos());
    know_bios_family(*pc);
    outcome = run_program(program);
    memory_changed = o.cmos.empty() && contents(pc->cmos()) != cmos_at_start;
  } catch (const std::exception& e) {
    outcome.status = 1;
    outcome.error = e.what();
  }
  if (term != nullptr) {
    // The last screen stays in the terminal, as under DOS, unless the run failed.
    const bool dos_prompt =
        !outcome.restarted && o.screen != "-" && o.screen_attrs != "-" && o.screen_png != "-";
    term->finish(pc && outcome.error.empty() ? std::optional{pc->screen()} : std::nullopt,
                 dos_prompt);
  }
  if (in_terminal)
    for (const auto* lines : {&cfg.rom_warnings, &cfg.notices, &cfg.warnings})
      for (const auto& w : *lines) print_line(io.err, w);
  if (term != nullptr && term->charset() != frontends::Charset::unicode)
    print_line(io.err, frontends::charset_notice(term->charset()));
  if (!outcome.error.empty()) print_line(io.err, outcome.error);
  if (const auto failure = pc ? pc->cmos().failure() : std::nullopt) {
    std::string line = "--cmos ";
    line += failure->message();
    print_line(io.err, line);
    if (outcome.status == 0) outcome.status = 1;
  }
  if (pc) {
    const auto view = pc->screen();
    std::string failed;
    if (!o.screen.empty())
      failed = write_dump("--screen", o.screen, frontends::screen_text(view), io.out);
    if (failed.empty() && !o.screen_attrs.empty())
      failed = write_dump("--screen-attrs", o.screen_attrs, frontends::screen_attrs(view), io.out);
    if (failed.empty() && !o.screen_png.empty()) {
      const std::string png = frontends::screen_png(view);
      failed = png.empty() ? "--screen-png " + machine::printable(o.screen_png) +
                                 ": the picture could not be encoded"
                           : write_dump("--screen-png", o.screen_png, png, io.out);
    }
    if (!failed.empty()) {
      print_line(io.err, failed);
      if (outcome.status == 0) outcome.status = 1;
    }
    if (outcome.restarted) {
      if (const std::string why = write_checked(io.out, power_on_text(pc->last_power_on()));
          !why.empty()) {
        print_line(io.err, "the restart report could not be written (" + why + ")" +
                               (o.cmos.empty() ? ""
                                               : "; the installation is saved in " +
                                                     machine::printable(o.cmos)));
        if (outcome.status == 0) outcome.status = 1;
      }
    }
  }
  // What the program installed is gone with the run: said last.
  if (memory_changed)
    print_line(io.err,
               "no --cmos: CMOS lived in memory only, nothing was saved (give --cmos FILE to keep "
               "an installation)");
  run.reset();
  front.reset();
  return outcome.status;
}

}  // namespace gm::runner
