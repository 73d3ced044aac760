// The web page's entry points: one run of GEOMATCH with a command line the page puts
// together from the dropped files, through the same option parser and runner as the terminal.
#include <emscripten.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/runner.h"
#include "machine/cp437.h"
#include "shell/run.h"
#include "web/web_front.h"

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

// Runs the program once; args holds the options, one a line. Returns the exit status; the
// program's messages go to standard output and error, which the page shows.
extern "C" EMSCRIPTEN_KEEPALIVE int gm_web_run(const char* args) {
  const std::vector<std::string> words = split_lines(args);
  std::vector<const char*> argv;
  for (const auto& w : words) argv.push_back(w.c_str());
  const auto parsed = gm::host::parse_options(std::span<const char* const>(argv));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "geomatch: %s\n", parsed.error.c_str());
    return 2;
  }
  gm::web::WebFrontEnd front;
  gm::host::HostIo io;
  io.front = &front;
  const int status = gm::host::run_host(
      parsed.options, [] { gm::shell::main(); }, io);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// The Unicode character of each code page 437 byte, for the page's key translation.
extern "C" EMSCRIPTEN_KEEPALIVE int gm_web_cp437_unicode(int byte) {
  return static_cast<int>(gm::machine::cp437_unicode(static_cast<uint8_t>(byte)));
}
