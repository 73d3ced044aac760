// Listing output to the printer and to the listing file, with failed writes remembered.
//
// The listings write every printer or file line through these functions. A destination whose
// write fails (disk full, device gone) is marked failed and gets no more text; the destination
// action reports the failure once, after the listing, with out_report().
#pragma once

#include <cstdint>

namespace gm::screens {

// Name the printer device is reported under.
inline constexpr const char* printer_device = "PRN";

// Writes text to the printer when printer is 1.
void prn_print(const char* text);
// Writes text to the listing file out when file is 1 and out is open.
void file_print(const char* text);
// Writes text to every chosen destination: the printer (printer is 1) and the file (file is 1).
void out_print(const char* text);
// Formats with snprintf into a line buffer (longer results are cut at 255 characters), then
// out_print.
int out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether a write to the printer or to the file failed since the last out_clear().
[[nodiscard]] bool prn_failed();
[[nodiscard]] bool file_failed();
// Forgets earlier failures (each destination action starts with it).
void out_clear();
// Closes the listing file if it is open, sets out to -1; a failed close counts as a failed
// write (the last buffered text never reached the disk).
void out_close();
// Reports each failed destination with the platform's error report for its name (the printer
// device, or the typed file name), then waits with get_c so the report can be read before the
// screen is redrawn. Does nothing when every write succeeded. Forgets the failures.
void out_report();
// The platform's error report for name, on a line of its own.
void report_failure(const char* name);

// The typed file name without the blanks that pad the field.
[[nodiscard]] const char* trimmed_fname();

}  // namespace gm::screens
