/*
 * Works out how the disk of a one-geometry request is set up in several PC emulators, and writes
 * that as text or JSON. disk_view derives the values from the finished analysis; disk_text and
 * disk_members each call it and only format the result, so the two outputs agree. Type 0 in the
 * view means no drive type was found.
 */
#include "report/disk.h"

#include "machine/printable.h"

namespace gm::report {
namespace {

vm::Controller controller_of(Interface i) {
  switch (i) {
    case Interface::mfm:
    case Interface::rll:
      return vm::Controller::Mfm;
    case Interface::esdi:
      return vm::Controller::Esdi;
    case Interface::at:
      break;
  }
  return vm::Controller::Ide;
}

std::string partitions_text(const vm::PartitionsRead& p) {
  if (!p.geometry) return "none read: " + p.why;
  return formatted("made with %u heads and %u sectors per track", p.geometry->heads,
                   p.geometry->sectors);
}

}  // namespace

// Needs a geometry and exactly one answer. analyse fills the answers only when request.best is
// set, so without it there is no view even for a request with a geometry.
std::optional<DiskView> disk_view(const Analysis& a, const Request& request) {
  if (!request.geometry || a.answers.size() != 1) return std::nullopt;
  const Geometry& g = *request.geometry;
  DiskView v;
  v.geometry = {g.cyls, g.heads, g.spt};
  v.configuration =
      vm::config_lines(v.geometry, g.wpc, controller_of(g.interface), request.raw_image);
  const Answer& best = a.answers.front();
  if (best.rule == biostable::TypeRule::search && best.type != 0) {
    v.type = best.type;
    vm::DiskFit fit;
    fit.type = best.type;
    fit.heads = best.entry.heads;
    fit.sectors = best.entry.spt;
    fit.disk = v.geometry;
    if (request.partitions) fit.partitions = request.partitions->geometry;
    v.fit = vm::disk_fit_problems(fit);
  }
  return v;
}

void disk_text(std::string& out, const Analysis& a, const Request& request) {
  const std::optional<DiskView> v = disk_view(a, request);
  if (!v) return;
  const vm::Geometry& g = v->geometry;
  const vm::ConfigLines& c = v->configuration;
  out += "\nThe disk in the emulators\n";
  out += formatted("Geometry             %u cylinders, %u heads, %u sectors per track\n",
                   g.cylinders, g.heads, g.sectors);
  out += "86Box                [Hard disks] " + c.box86 + "\n";
  for (std::size_t i = 0; i < c.pcem.size(); ++i)
    out += (i == 0 ? "PCem                 " : "                     ") + c.pcem[i] + "\n";
  out.append("Bochs                ").append(machine::printable(c.bochs)).append("\n");
  out += "MAME                 " + c.chdman + "\n";
  out +=
      formatted("Raw image            %llu bytes\n", static_cast<unsigned long long>(c.raw_bytes));
  if (request.partitions)
    out += "Partitions           " + partitions_text(*request.partitions) + "\n";
  // An empty fit list means a good fit only when there is a type, so this return must come before
  // the test for an empty list.
  if (v->type == 0) return;
  const std::string label = formatted("Type %d on this disk", v->type);
  // Pads the label to the 21 columns of the lines above: "Type 8 on this disk" has 19 characters
  // and gets two blanks.
  out += formatted("%-21s", label.c_str());
  if (v->fit.empty()) {
    out += "fits: every emulator reads the disk with it as it is\n";
    return;
  }
  for (std::size_t i = 0; i < v->fit.size(); ++i)
    out += (i == 0 ? "" : "                     ") + v->fit[i] + "\n";
}

void disk_members(JsonOut& out, const Analysis& a, const Request& request) {
  const std::optional<DiskView> v = disk_view(a, request);
  if (!v) {
    out.null("disk");
    return;
  }
  const vm::ConfigLines& c = v->configuration;
  // The end_object of this chain closes "configuration"; "disk" stays open for the members below
  // and is closed after "fit".
  out.object("disk")
      .number("cyls", v->geometry.cylinders)
      .number("heads", v->geometry.heads)
      .number("spt", v->geometry.sectors)
      .object("configuration")
      .text("86box", c.box86)
      .texts("pcem", c.pcem)
      .text("bochs", c.bochs)
      .text("chdman", c.chdman)
      .number("raw_bytes", c.raw_bytes)
      .end_object();
  if (request.partitions && request.partitions->geometry) {
    out.object("partitions")
        .number("heads", request.partitions->geometry->heads)
        .number("spt", request.partitions->geometry->sectors)
        .end_object();
  } else {
    // Null alone means that no partitions were given with the request; a note beside it says why
    // they yielded no geometry.
    out.null("partitions");
    if (request.partitions) out.text("partitions_note", request.partitions->why);
  }
  if (v->type == 0) {
    out.null("type");
  } else {
    out.number("type", v->type);
  }
  // The list is also empty when type is null, so a reader must look at type first.
  out.texts("fit", v->fit).end_object();
}

}  // namespace gm::report
