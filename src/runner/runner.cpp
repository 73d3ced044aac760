// The host's runner: files, machine, front end, run, exit status.
#include "runner/runner.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "frontends/headless.h"
#include "frontends/key_script.h"
#include "frontends/screen_png.h"
#include "machine/cmos.h"
#include "machine/fd.h"
#include "machine/file_replace.h"
#include "machine/printable.h"
#include "machine/run_end.h"
#include "runner/output.h"
#include "shell/run_context.h"

namespace gm::runner {
namespace {

constexpr int kTerminalDelayMs = 5;

// The step of a dump, naming its option and file: "--screen PATH".
std::string dump_step(const std::string& option, const std::string& path) {
  std::string step = option;
  step += " ";
  step += machine::printable(path);
  return step;
}

// Writes text to path ("-": out) whole: a file there keeps its old contents unless all of text
// could be written.
machine::Result<void> write_dump(const std::string& option, const std::string& path,
                                 const std::string& text, std::FILE* out) {
  const auto written =
      path == "-" ? write_checked(out, text) : machine::write_whole_file(path, text);
  if (written) return {};
  std::string why = "could not be written (";
  why += written.error().message();
  why += ")";
  return machine::Error{dump_step(option, path), std::move(why), written.error().code};
}

// A dump file named on the command line must be possible to write at the stop: its folder
// exists and the name is no folder.
machine::Result<void> check_dump_path(const std::string& option, const std::string& path) {
  if (path.empty() || path == "-") return {};
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  const fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  if (!fs::is_directory(folder, ec))
    return machine::Error{dump_step(option, path), "no such folder"};
  if (fs::is_directory(p, ec)) return machine::Error{dump_step(option, path), "is a folder"};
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

// The key script of --keys-file, parsed into o.keys.
machine::Result<void> read_keys_file(cli::Options& o) {
  if (o.keys_file.empty()) return {};
  std::string step = "--keys-file ";
  step += o.keys_file;
  const auto refused = [&](std::string why) { return machine::Error{step, std::move(why), 0}; };
  constexpr std::size_t kMaxScript = std::size_t{16} << 20;
  const machine::UniqueFd fd(::open(o.keys_file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
    return machine::Error{step, std::strerror(errno), errno};
  if (!S_ISREG(st.st_mode)) return refused("not a regular file");
  if (static_cast<std::size_t>(st.st_size) > kMaxScript) return refused("larger than 16 MiB");
  std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  if (const auto read = machine::read_whole(fd.get(), bytes); !read)
    return refused(read.error().message());
  // A script written with an editor ends with a line end that is no key.
  while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
  auto parsed = frontends::parse_key_script(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed) return refused(parsed.error().message());
  o.keys = std::move(*parsed);
  return {};
}

// What refuses a run before anything is opened: no key script, no terminal and no screen
// dump; a console that cannot show the program; a dump file that could not be written at the
// stop.
machine::Result<void> refusal(const cli::Options& o, const HostIo& io, bool on_console) {
  const auto refused = [](std::string line) { return machine::Error{{}, std::move(line), 0}; };
  // Without a key script the run is meant for the terminal; a headless run with no keys makes
  // sense only for its screen dumps.
  const bool dumps = !o.screen.empty() || !o.screen_attrs.empty() || !o.screen_png.empty();
  if (!o.keys.has_value() && !io.terminal && !dumps)
    return refused(std::string(io.not_a_terminal) +
                   " is not a terminal: give --keys KEYS for a run without one");
  if (on_console)
    if (std::string why = io.console->problem(); !why.empty()) return refused(std::move(why));
  for (const auto& dump :
       {check_dump_path("--screen", o.screen), check_dump_path("--screen-attrs", o.screen_attrs),
        check_dump_path("--screen-png", o.screen_png)})
    if (!dump) return dump.error();
  return {};
}

// Whether the run is shown on the console: it can show runs and no key script replaces it.
bool shown_on_console(const cli::Options& o, const HostIo& io) {
  return io.console != nullptr && io.terminal && !o.keys.has_value();
}

// The config of the run the options ask for (the key script of --keys-file read into o), or
// what refuses the run before anything is opened.
machine::Result<BuiltConfig> prepare(cli::Options& o, const HostIo& io) {
  if (auto read = read_keys_file(o); !read) return read.error();
  const bool on_console = shown_on_console(o, io);
  if (auto refused = refusal(o, io, on_console); !refused) return refused.error();
  auto built = build_config(o, o);
  if (!built) return built;
  built->config.video_mode = o.video_mode;
  built->config.printer_path = o.printer;
  built->config.delay_ms = o.delay_ms.value_or(on_console ? kTerminalDelayMs : 0);
  return built;
}

// The config's warnings and notices, each a line on err.
void print_config_lines(std::FILE* err, const BuiltConfig& cfg) {
  for (const auto* lines : {&cfg.rom_warnings, &cfg.notices, &cfg.warnings})
    for (const auto& w : *lines) print_line(err, w);
}

// The config's warnings as the notice over a console's first screen.
std::vector<std::string> notice_lines(const BuiltConfig& cfg) {
  std::vector<std::string> lines;
  for (const auto* warnings : {&cfg.rom_warnings, &cfg.warnings})
    for (const auto& w : *warnings) lines.push_back("geomatch: " + w);
  return lines;
}

// The run itself: the machine over its front end, the program on it. The machine stays in run
// for what is written after it; ran tells how far it came when something throws.
struct Ran {
  RunOutcome outcome;
  machine::EmulatedPc* pc = nullptr;  // none when the machine could not be built
  bool memory_changed = false;        // the program wrote a CMOS that lives in memory only
};
void run_machine(BuiltConfig& cfg, machine::FrontEnd& front, bool memory_cmos,
                 const Program& program, std::optional<shell::RunContext>& run, Ran& ran) {
  ran.pc = &run.emplace(std::move(cfg.config), front).pc();
  std::vector<uint8_t> cmos_at_start;
  if (memory_cmos) cmos_at_start = contents(ran.pc->cmos());
  know_bios_family(*ran.pc);
  ran.outcome = run_program(program);
  ran.memory_changed = memory_cmos && contents(ran.pc->cmos()) != cmos_at_start;
}

// Takes the console over for the run, with notice over its first screen; its front end.
machine::FrontEnd& console_front_end(frontends::Console& console,
                                     const std::vector<std::string>& notice) {
  machine::FrontEnd& front = console.front_end();
  if (!notice.empty()) console.show_notice(notice);
  return front;
}

// Gives the console back: the last screen stays there, as under DOS, unless the run failed;
// then the config's warnings held back for it (late) and the console's closing note.
void finish_console(const cli::Options& o, const HostIo& io, const Ran& ran,
                    const BuiltConfig* late) {
  const RunOutcome& outcome = ran.outcome;
  const bool dos_prompt =
      !outcome.restarted && o.screen != "-" && o.screen_attrs != "-" && o.screen_png != "-";
  io.console->finish(
      ran.pc && outcome.error.empty() ? std::optional{ran.pc->screen()} : std::nullopt, dos_prompt);
  if (late != nullptr) print_config_lines(io.err, *late);
  if (const std::string note = io.console->closing_note(); !note.empty()) print_line(io.err, note);
}

// The screen dumps the options ask for, from the machine's last screen; the first failure
// ends them.
machine::Result<void> write_dumps(const cli::Options& o, const machine::ScreenView& view,
                                  std::FILE* out) {
  if (!o.screen.empty())
    if (auto written = write_dump("--screen", o.screen, frontends::screen_text(view), out);
        !written)
      return written;
  if (!o.screen_attrs.empty())
    if (auto written =
            write_dump("--screen-attrs", o.screen_attrs, frontends::screen_attrs(view), out);
        !written)
      return written;
  if (o.screen_png.empty()) return {};
  const std::string png = frontends::screen_png(view);
  if (png.empty())
    return machine::Error{dump_step("--screen-png", o.screen_png),
                          "the picture could not be encoded"};
  return write_dump("--screen-png", o.screen_png, png, out);
}

// What is written after the run from its machine: a CMOS image that could not be saved, the
// dumps, the restart report. Each failure is named on io.err and turns a status of 0 into 1.
void write_after_run(const cli::Options& o, machine::EmulatedPc& pc, const HostIo& io,
                     RunOutcome& outcome) {
  const auto fail = [&](const std::string& line) {
    print_line(io.err, line);
    if (outcome.status == 0) outcome.status = 1;
  };
  if (const auto failure = pc.cmos().failure()) {
    std::string line = "--cmos ";
    line += failure->message();
    fail(line);
  }
  if (const auto written = write_dumps(o, pc.screen(), io.out); !written)
    fail(written.error().message());
  if (!outcome.restarted) return;
  if (const auto written = write_checked(io.out, power_on_text(pc.last_power_on())); !written) {
    std::string line = "the restart report could not be written (";
    line += written.error().message();
    line += ")";
    if (!o.cmos.empty()) line += "; the installation is saved in " + machine::printable(o.cmos);
    fail(line);
  }
}

}  // namespace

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

int run_host(const cli::Options& given, const Program& program, const HostIo& io) {
  cli::Options o = given;
  auto prepared = prepare(o, io);
  if (!prepared) {
    print_line(io.err, prepared.error().message());
    return 2;
  }
  BuiltConfig& cfg = *prepared;
  const bool on_console = shown_on_console(o, io);
  // A warning written just before the terminal is taken over would be wiped at once; there it
  // is shown over the first screen until a key is read, and written when it is given back.
  const bool warn_after = on_console && io.console->covers_standard_error();
  if (!warn_after) print_config_lines(io.err, cfg);

  std::optional<frontends::HeadlessFrontEnd> headless;
  std::optional<shell::RunContext> run;
  Ran ran;
  try {
    machine::FrontEnd& front =
        on_console ? console_front_end(*io.console,
                                       warn_after ? notice_lines(cfg) : std::vector<std::string>{})
                   : headless.emplace(o.keys.value_or(std::vector<uint8_t>{}));
    run_machine(cfg, front, o.cmos.empty(), program, run, ran);
  } catch (const std::exception& e) {
    ran.outcome.status = 1;
    ran.outcome.error = e.what();
  }
  if (on_console) finish_console(o, io, ran, warn_after ? &cfg : nullptr);
  if (!ran.outcome.error.empty()) print_line(io.err, ran.outcome.error);
  if (ran.pc) write_after_run(o, *ran.pc, io, ran.outcome);
  // What the program installed is gone with the run: said last.
  if (ran.memory_changed)
    print_line(io.err,
               "no --cmos: CMOS lived in memory only, nothing was saved (give --cmos FILE to keep "
               "an installation)");
  run.reset();
  return ran.outcome.status;
}

}  // namespace gm::runner
