// geomatch report: the answers of the screens for one machine, without the screens.
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "cli/options.h"
#include "commands/commands.h"
#include "commands/disk_image.h"
#include "frontends/headless.h"
#include "machine/printable.h"
#include "machine/result.h"
#include "report/report.h"
#include "shell/run_context.h"

namespace gm::commands {
namespace {

constexpr unsigned kReportGroups =
    cli::kPcOptions | cli::kCmosOptions | cli::kReportOptions | cli::kInfoOptions;

constexpr const char* kReportUsage =
    "Usage: geomatch report [OPTIONS]\n"
    "The machine class, BIOS date, drive-type table, user-definable type, CMOS drive types\n"
    "and the best type for a drive, as the screens find them, without the screens.\n"
    "Without --model, --geometry or --disk-image: the best type of every catalogue model.\n";

int fail(const runner::HostIo& io, const std::string& line) {
  return command_error(io, "report", line);
}

// Spells the ROM options back as they stand on a command line. A single ROM wins over an even/odd
// pair, and with neither the built-in machine is named. Option ROMs are appended in the order
// given, the segment as at least four hex digits: 0xC800 ends as "@C800".
std::string machine_text(const cli::ReportOptions& o) {
  std::string s;
  if (!o.rom.empty()) {
    s = "--rom " + o.rom;
  } else if (!o.rom_even.empty()) {
    s = "--rom-pair " + o.rom_even + " " + o.rom_odd;
  } else {
    s = "built-in AT compatible";
  }
  for (const cli::OptionRomArg& r : o.option_roms) {
    char seg[8];
    std::snprintf(seg, sizeof seg, "%04X", unsigned{r.segment});
    s += " --option-rom " + r.path + "@" + seg;
  }
  return s;
}

// Turns the options into what report::analyse is asked. --geometry wins over --disk-image; with
// neither, req.geometry stays unset, and an interface given alone is an error because there is no
// drive for it to belong to.
machine::Result<report::Request> report_request(const cli::ReportOptions& o) {
  report::Request req;
  req.model = o.model;
  req.cmos = !o.cmos.empty();
  // Stays at for an empty or unmatched name; the comparisons are exact and in lower case.
  report::Interface iface = report::Interface::at;
  if (o.interface == "mfm") iface = report::Interface::mfm;
  if (o.interface == "rll") iface = report::Interface::rll;
  if (o.interface == "esdi") iface = report::Interface::esdi;
  if (o.geometry) {
    req.geometry = report::Geometry{o.geometry->cyls, o.geometry->heads, o.geometry->spt,
                                    o.geometry->wpc, iface};
    // Large enough for any values: 13 characters of text, three numbers of up to 10 digits, two
    // slashes and the final NUL make 46.
    char from[64];
    std::snprintf(from, sizeof from, "the geometry %u/%u/%u", o.geometry->cyls, o.geometry->heads,
                  o.geometry->spt);
    req.geometry_from = from;
  } else if (!o.disk_image.empty()) {
    const DiskImageResult d = read_disk_image(o.disk_image);
    // Has to come before d.geometry is dereferenced below.
    if (!d.error.empty()) return machine::Error{{}, "--disk-image " + d.error, 0};
    req.geometry =
        report::Geometry{d.geometry->cyls, d.geometry->heads, d.geometry->spt, -1, iface};
    // With three 10-digit numbers, 26 characters remain for the format's name; snprintf cuts off
    // anything longer.
    char from[64];
    std::snprintf(from, sizeof from, " (%s: %u/%u/%u)", d.format.c_str(), d.geometry->cyls,
                  d.geometry->heads, d.geometry->spt);
    req.geometry_from = "disk image " + o.disk_image + from;
    // Without a first sector the request still gets a PartitionsRead, holding only the reason, so
    // that the report can tell this from a run without an image.
    if (d.first_sector.empty()) {
      req.partitions = vm::PartitionsRead{};
      req.partitions->why = d.first_sector_why;
    } else {
      req.partitions = vm::partition_geometry(d.first_sector);
    }
    if (d.format == "partition table") req.raw_image = o.disk_image;  // Bochs reads it as it is
  } else if (!o.interface.empty()) {
    return machine::Error{
        {}, "--interface is the interface of the drive of --geometry or --disk-image", 0};
  }
  return req;
}

// Runs the analysis on a machine built from o and writes the report; the status.
int write_report(const cli::ReportOptions& o, const report::Request& req, const runner::HostIo& io,
                 const char* command) {
  auto cfg = runner::build_config(o, o);
  if (!cfg) return command_error(io, command, cfg.error().message());
  // The returned status is dropped on purpose: a ROM warning is printed and the report goes on.
  for (const std::string& w : cfg->rom_warnings) command_error(io, command, w, 0);
  frontends::HeadlessFrontEnd front;
  // front is declared before run, so it is destroyed after the context that was given it.
  shell::RunContext run(std::move(cfg->config), front);  // uninstalled also when analyse throws
  machine::EmulatedPc& pc = run.pc();
  runner::know_bios_family(pc);
  // analyse is passed no machine: it works on the one that run has put in place, so run must still
  // be alive here.
  const report::Result r = report::analyse(req);
  report::Source source;
  source.machine = machine_text(o);
  if (req.cmos) {
    source.cmos_file = o.cmos;
    source.cmos_size = pc.cmos().size();
    source.cmos_checksum_ok = pc.last_power_on().checksum_ok;
  }
  if (!r.error.empty()) return command_error(io, command, r.error);
  const std::string out =
      o.json ? report::json(r.analysis, req, source) + "\n" : report::text(r.analysis, req, source);
  std::fwrite(out.data(), 1, out.size(), io.out);
  // Buffered output may fail only when it is flushed, on a full disk for example; the status is
  // then 1.
  return std::fflush(io.out) == 0 ? 0 : 1;
}

}  // namespace

int report_command(std::span<const char* const> args, const runner::HostIo& io) {
  cli::Parsed<cli::ReportOptions> parsed;
  // A value in done is the final status and ends the command; parsed is used only when done is
  // empty.
  if (auto done = parse_command("report", args, kReportGroups, kReportUsage, io, parsed))
    return *done;
  const cli::ReportOptions& o = parsed.options;
  // A report only reads: a CMOS image that is not there is not made.
  struct stat st {};
  // Checked before write_report builds the machine. Only ENOENT is refused here; any other stat
  // failure is left to the steps that follow.
  if (!o.cmos.empty() && ::stat(o.cmos.c_str(), &st) != 0 && errno == ENOENT)
    return fail(io, "--cmos " + o.cmos + ": no such file (a report creates none)");
  const auto req = report_request(o);
  if (!req) return fail(io, req.error().message());
  return write_report(o, *req, io, "report");
}

}  // namespace gm::commands
