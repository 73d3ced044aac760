/*
 * Sends listing text to the printer and the listing file, each only while it is chosen. The first
 * failed write marks that destination, and later text for it is dropped while the other carries
 * on. A run clears the marks, writes, closes the file if one is open, then reports.
 */
#include "screens/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "screens/screens.h"
#include "screens/state.h"
#include "services/services.h"

namespace gm::screens {

thread_local constinit State state;

using machine::pc;

namespace {}  // namespace

void prn_print(const char* text) {
  if (state.printer != 1 || state.prn_bad) return;
  if (!pc().printer_write(text)) state.prn_bad = true;
}

void file_print(const char* text) {
  if (shell::state.file != 1 || state.out < 0 || state.file_bad) return;
  if (!pc().file_write(state.out, text)) state.file_bad = true;
}

void out_print(const char* text) {
  prn_print(text);
  file_print(text);
}

int out_printf(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return n;
  out_print(line);
  // The uncut length: a result of 300 characters is written as 255 but returns 300.
  return n;
}

bool prn_failed() { return state.prn_bad; }
bool file_failed() { return state.file_bad; }

void out_clear() { state.prn_bad = state.file_bad = false; }

void out_close() {
  if (state.out < 0) return;
  if (!pc().file_close(state.out)) state.file_bad = true;
  // Makes a second close do nothing and keeps file_print from using the closed handle.
  state.out = -1;
}

void report_failure(const char* name) {
  pc().std_write("\n");
  pc().report_error(name);
}

void out_report() {
  if (!state.prn_bad && !state.file_bad) return;
  if (state.prn_bad) report_failure(printer_device);
  if (state.file_bad) report_failure(trimmed_fname());
  out_clear();
  shell::get_c();
}

// The result lives in state.trimmed and lasts until the next call. Blanks inside the name stay; an
// all-blank field gives an empty string.
const char* trimmed_fname() {
  std::size_t n = strnlen(screen_state.fname, sizeof screen_state.fname - 1);
  while (n > 0 && screen_state.fname[n - 1] == ' ') --n;
  std::memcpy(state.trimmed, screen_state.fname, n);
  state.trimmed[n] = '\0';
  return state.trimmed;
}

}  // namespace gm::screens
