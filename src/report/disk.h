// The report's last section: the disk of a request for one geometry in the emulators.
#pragma once

#include <string>

#include "report/json_out.h"
#include "report/report.h"

namespace gm::report {

// Appends the section (nothing when there is no view).
void disk_text(std::string& out, const Analysis& a, const Request& request);
// Writes the member "disk": the view, or null.
void disk_members(JsonOut& out, const Analysis& a, const Request& request);

}  // namespace gm::report
