#include "screens/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "screens/screens.h"
#include "services/services.h"
#include "state/state.h"

namespace gm::screens {

using machine::pc;

GM_STATE(uint8_t) printer = 0;
GM_STATE(int16_t) file = 0;
GM_STATE(int) out = -1;
GM_SCREEN_STATE(char) fname[22] = {};

namespace {
GM_STATE(bool) prn_bad = false;   // a printer write failed since out_clear
GM_STATE(bool) file_bad = false;  // a file write or close failed since out_clear
GM_STATE(char) trimmed[sizeof fname] = {};
}  // namespace

void prn_print(const char* text) {
  if (printer != 1 || prn_bad) return;
  if (!pc().printer_write(text)) prn_bad = true;
}

void file_print(const char* text) {
  if (file != 1 || out < 0 || file_bad) return;
  if (!pc().file_write(out, text)) file_bad = true;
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
  return n;
}

bool prn_failed() { return prn_bad; }
bool file_failed() { return file_bad; }

void out_clear() { prn_bad = file_bad = false; }

void out_close() {
  if (out < 0) return;
  if (!pc().file_close(out)) file_bad = true;
  out = -1;
}

void report_failure(const char* name) {
  pc().std_write("\n");
  pc().report_error(name);
}

void out_report() {
  if (!prn_bad && !file_bad) return;
  if (prn_bad) report_failure(printer_device);
  if (file_bad) report_failure(trimmed_fname());
  out_clear();
  shell::get_c();
}

const char* trimmed_fname() {
  std::size_t n = strnlen(fname, sizeof fname - 1);
  while (n > 0 && fname[n - 1] == ' ') --n;
  std::memcpy(trimmed, fname, n);
  trimmed[n] = '\0';
  return trimmed;
}

}  // namespace gm::screens
