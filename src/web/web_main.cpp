// The web page's entry points: one run of GEOMATCH with a command line the page puts
// together from the dropped files, through the same option parser and runner as the terminal,
// and the page's question which of two dropped chips is the EVEN one.
#include <emscripten.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cli/options.h"
#include "machine/cp437.h"
#include "machine/rom.h"
#include "runner/runner.h"
#include "shell/run.h"
#include "web/web_front.h"

namespace {

// The command line of the next run, one argument a call of gm_web_arg: each is taken whole,
// as a shell passes it, whatever characters it holds.
std::vector<std::string> args;

bool gives_a_bios(const char* even, const char* odd) {
  const auto r = gm::machine::load_rom_pair(even, odd);
  return r && gm::machine::not_a_system_bios(*r).empty();
}

}  // namespace

// Adds one argument to the next run's command line.
extern "C" EMSCRIPTEN_KEEPALIVE void gm_web_arg(const char* arg) { args.emplace_back(arg); }

// Runs the program once with the arguments given. Returns the exit status; the program's
// messages go to standard output and error, which the page shows.
extern "C" EMSCRIPTEN_KEEPALIVE int gm_web_run() {
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  const auto parsed = gm::cli::parse_options(std::span<const char* const>(argv));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "geomatch: %s\n", parsed.error.c_str());
    return 2;
  }
  gm::web::WebFrontEnd front;
  gm::runner::HostIo io;
  io.terminal = true;  // the page shows every run
  io.console = &front;
  const int status = gm::runner::run_host(
      parsed.options, [] { gm::shell::main(); }, io);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// Which of two files of one BIOS split over two chips holds the even bytes, by their content:
// 1 the first, 2 the second, 3 either (both orders give a system BIOS), 0 neither.
extern "C" EMSCRIPTEN_KEEPALIVE int gm_web_pair_order(const char* first, const char* second) {
  return (gives_a_bios(first, second) ? 1 : 0) | (gives_a_bios(second, first) ? 2 : 0);
}

// The Unicode character of each code page 437 byte, for the page's key translation.
extern "C" EMSCRIPTEN_KEEPALIVE int gm_web_cp437_unicode(int byte) {
  return static_cast<int>(gm::machine::cp437_unicode(static_cast<uint8_t>(byte)));
}
