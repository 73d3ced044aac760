#include "runner/output.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "machine/fd.h"

namespace gm::runner {
namespace {

// The first failed write of the checked standard output: its errno value; 0 while none failed.
std::atomic<int> g_stdout_errno{0};
// The stream whose failure was named already.
std::atomic<std::FILE*> g_named{nullptr};

machine::Error failure(std::FILE* out, int e) {
  const char* what = out == stdout ? "standard output" : "the output";
  if (e == 0 && out == stdout) e = g_stdout_errno.load();
  return machine::Error{what, e != 0 ? std::strerror(e) : "a write failed", e};
}

}  // namespace

void keep_standard_output_errors() {
#ifndef __EMSCRIPTEN__
  if (::isatty(STDOUT_FILENO) != 0) return;  // the terminal front end uses the stream itself
  cookie_io_functions_t io{};
  io.write = [](void*, const char* data, std::size_t size) -> ssize_t {
    if (const auto written = machine::write_all(STDOUT_FILENO, std::string_view(data, size));
        !written) {
      const int e = written.error().code;
      int none = 0;
      g_stdout_errno.compare_exchange_strong(none, e);
      errno = e;
      return -1;
    }
    return static_cast<ssize_t>(size);
  };
  // Closing the stream does not close the descriptor: close_standard_output closes it and
  // checks that close.
  if (std::FILE* checked = ::fopencookie(nullptr, "w", io)) stdout = checked;
#endif
}

machine::Result<void> flush_checked(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) == 0 && std::ferror(out) == 0) return {};
  const int e = errno;
  g_named.store(out);
  return failure(out, e);
}

machine::Result<void> write_checked(std::FILE* out, std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
    const int e = errno;
    g_named.store(out);
    return failure(out, e);
  }
  return flush_checked(out);
}

int close_standard_output(int status, std::string_view command) {
  const bool named = g_named.load() == stdout;
  machine::Result<void> closed = flush_checked(stdout);
  if (closed && std::fclose(stdout) != 0) closed = failure(stdout, errno);
  // The checked stream leaves the descriptor open: its close can fail too (a file system that
  // writes at close).
  if (closed && ::close(STDOUT_FILENO) != 0 && errno != EBADF) closed = failure(stdout, errno);
  if (closed) return status;
  if (!named) {
    const std::string who = command.empty() ? "geomatch" : "geomatch " + std::string(command);
    std::fprintf(stderr, "%s: %s\n", who.c_str(), closed.error().message().c_str());
  }
  return status == 0 ? 1 : status;
}

}  // namespace gm::runner
