// The answer for a VM as text and JSON: what was found (emulator, machine, BIOS files, CMOS
// file, each drive), each drive's type, what was written, what is missing and the warnings.
// Texts from outside (paths, configuration values) are shown with their controls escaped.
#include <algorithm>
#include <cstdio>

#include "machine/printable.h"
#include "report/vm_answer.h"

namespace gm::report {
namespace {

namespace bt = biostable;
using machine::printable;

// Renders a finished VmAnswer, without changing it, as labelled lines or as one JSON object.
// vm_text and vm_json walk the same fields in much the same order, from the VM and its BIOS to the
// CMOS file, the drives and the messages, and hand each disk to drive_text or drive_json. Both
// follow the marks the analysis left: analysed for the BIOS part, bios_drive and installation for
// a disk. Neither puts a.error or a.status into its output.
std::string joined(const std::vector<std::string>& items, const char* between) {
  std::string s;
  for (const std::string& i : items) s.append(s.empty() ? "" : between).append(printable(i));
  return s;
}

std::string entry_text(const bt::bios_type_rec& e) {
  char s[96];
  // The step through uint16_t keeps large counts from being sign-extended: the bits of 40000 print
  // as 40000, not as 4294941760.
  std::snprintf(s, sizeof s, "%u cylinders, %u heads, %u sectors per track",
                static_cast<unsigned>(static_cast<uint16_t>(e.cyls)), unsigned{e.heads},
                unsigned{e.spt});
  return s;
}

std::string geometry_text(const vm::Geometry& g) {
  // Three numbers of ten digits and the words make 68 characters at most, so nothing is cut off.
  char s[96];
  std::snprintf(s, sizeof s, "%u cylinders, %u heads, %u sectors per track", g.cylinders, g.heads,
                g.sectors);
  return s;
}

// The state of the CMOS file, after its path and size.
std::string cmos_state(const vm::CmosFile& f) {
  if (!f.exists) return "not there yet (--setup makes it)";
  if (!f.no_setup.empty()) return "holds no valid setup (" + f.no_setup + "): --setup makes one";
  return "holds a valid setup";
}

// The system check's text of the machine class, without its leading blank.
std::string class_text(const system::Probe& p) {
  // A text that does not begin with a blank is kept whole, an empty one too.
  return p.class_text[0] == ' ' ? p.class_text + 1 : p.class_text;
}

std::string system_text(const VmAnswer& a) {
  std::string s = class_text(a.probe);
  if (a.probe.dated) s.append(", BIOS date ").append(printable(a.probe.date));
  // The table is mentioned for an AT's BIOS only; the others keep no drive types in CMOS, so "not
  // found" would mislead.
  if (a.probe.at == 1) {
    if (a.search == bt::TableSearch::not_found) {
      s += ", no drive-type table found";
    } else {
      s += ", type 1 at " + far_text(a.table) + ", " + std::to_string(a.num_types) + " types";
    }
  }
  return s + (a.family.empty() ? "" : ", " + a.family + " family");
}

std::string cmos_type_text(const CmosDrive& d) {
  // Zero and negative types both read as none.
  if (d.type <= 0) return "none";
  return "type " + std::to_string(d.type) +
         (d.entry.heads != 0 ? " (" + entry_text(d.entry) + ")" : std::string());
}

std::string choice_text(const VmDrive& d) {
  // The refusal has two meanings: without an installation it says why nothing was chosen, with one
  // it says why the BIOS turns the chosen type down, and then follows the choice at the end.
  if (!d.installation) return "nothing: " + d.refusal;
  std::string s;
  switch (d.choice) {
    case TypeChoice::exact:
      s = "type " + std::to_string(d.exact) + ", exactly the drive's geometry";
      break;
    case TypeChoice::user:
      s = "the user type " + std::to_string(d.user) +
          " with the drive's geometry (no table type has it)";
      break;
    case TypeChoice::best:
      s = "type " + std::to_string(d.best) +
          ", the best table type (none has the drive's geometry, and no user type can be given)";
      break;
    // Not expected here: choose_type sets the choice together with the installation, and without
    // an installation the function has already returned.
    case TypeChoice::none:
      break;
  }
  return d.refusal.empty() ? s : s + ": refused: " + d.refusal;
}

void drive_text(const VmAnswer& a, const VmDrive& d, std::string& out) {
  const vm::Drive& v = d.drive;
  char label[24];
  if (d.bios_drive >= 0) {
    std::snprintf(label, sizeof label, "Drive %d", d.bios_drive);
  } else {
    std::snprintf(label, sizeof label, "Other disk");
  }
  char line[160];
  // The label is padded to 17 columns, the width of the labels written out in the other lines, so
  // "Drive 0" gets ten blanks. A new label has to keep to that width.
  std::snprintf(line, sizeof line, "%-17s", label);
  out += line + printable(v.name) + ": ";
  // Zero cylinders stand for an unknown geometry, whatever the heads and sectors say.
  out += v.geometry.cylinders == 0 ? "geometry not known" : geometry_text(v.geometry);
  if (v.write_precomp >= 0) out += ", precomp " + std::to_string(v.write_precomp);
  out.append(", ").append(vm::controller_name(v.controller));
  if (!v.controller_key.empty()) out += " (" + printable(v.controller_key) + ")";
  if (!v.translation.empty()) out += ", translation " + printable(v.translation);
  out += "\n                 image " + (v.image.empty() ? "not known" : printable(v.image)) + "\n";
  // A disk the BIOS does not serve was not looked at by the analysis, so the type lines below
  // would have nothing to show.
  if (d.bios_drive < 0) {
    out += "                 not a drive of the BIOS: " + d.not_served + "\n";
    return;
  }
  // Not typed means that there were no BIOS files or that the request named the other drive; only
  // the configuration's facts are shown.
  if (!d.typed) return;
  // In these cases no type was searched for. The refusal alone is printed, since three lines of
  // "none" would look like the result of a search.
  if (v.geometry.cylinders == 0 || a.probe.at != 1) {
    out += "  Type           " + d.refusal + "\n";
    return;
  }
  out += "  Exact type     " +
         (d.exact != 0 ? std::to_string(d.exact) : std::string("none has this geometry")) + "\n";
  out += "  Best type      " +
         (d.best != 0 ? std::to_string(d.best) + " (" + entry_text(d.best_entry) + ")"
                      : std::string("none")) +
         "\n";
  out += "  User type      " +
         (d.user != 0 ? std::to_string(d.user) + ", the geometry kept in CMOS"
                      : "none: " + d.user_refusal) +
         "\n";
  out += "  Install        " + choice_text(d) + "\n";
  for (const std::string& n : d.notes) out += "  Note           " + printable(n) + "\n";
}

const char* choice_id(TypeChoice c) {
  // These words are part of the JSON, so changing one changes the format for its readers.
  switch (c) {
    case TypeChoice::exact:
      return "exact";
    case TypeChoice::user:
      return "user";
    case TypeChoice::best:
      return "best";
    case TypeChoice::none:
      break;
  }
  return "none";
}

void optional_type(JsonOut& j, std::string_view key, int type) {
  // Type 0 means none and is written as null, so that a reader cannot take it for a type number.
  // The key is there in both cases.
  if (type != 0) {
    j.number(key, type);
  } else {
    j.null(key);
  }
}

void optional_text(JsonOut& j, std::string_view key, const std::string& text) {
  // An empty text becomes null in the same way, which keeps the set of keys the same for every
  // drive.
  if (!text.empty()) {
    j.text(key, text);
  } else {
    j.null(key);
  }
}

void drive_json(JsonOut& j, const VmDrive& d) {
  const vm::Drive& v = d.drive;
  j.object().text("name", v.name);
  if (d.bios_drive >= 0) {
    j.number("bios_drive", d.bios_drive);
  } else {
    j.null("bios_drive");
  }
  optional_text(j, "not_served", d.not_served);
  j.number("cylinders", v.geometry.cylinders)
      .number("heads", v.geometry.heads)
      .number("sectors", v.geometry.sectors);
  // Zero is a real value here and is written as a number; only a negative one means that none is
  // given.
  if (v.write_precomp >= 0) {
    j.number("write_precomp", v.write_precomp);
  } else {
    j.null("write_precomp");
  }
  optional_text(j, "image", v.image);
  j.text("controller", vm::controller_name(v.controller));
  optional_text(j, "controller_key", v.controller_key);
  optional_text(j, "translation", v.translation);
  optional_type(j, "exact_type", d.exact);
  optional_type(j, "best_type", d.best);
  optional_type(j, "user_type", d.user);
  // The reason is given only while there is no user type.
  optional_text(j, "user_type_refusal", d.user ? std::string() : d.user_refusal);
  // "none" is written whenever nothing is to be installed, whatever the choice field holds.
  j.text("install", choice_id(d.installation ? d.choice : TypeChoice::none));
  if (d.installation) {
    // A user installation has type 0, so its number comes from d.user: with user type 47 this
    // writes 47, not 0.
    j.number("install_type", d.installation->user ? d.user : d.installation->type);
  } else {
    j.null("install_type");
  }
  // Can be set beside an install type: the type was chosen but the BIOS refuses it. A reader has
  // to check this before trusting install_type.
  optional_text(j, "refusal", d.refusal);
  j.texts("notes", d.notes);
  j.end_object();
}

}  // namespace

std::string vm_text(const VmAnswer& a) {
  const vm::Vm& vm = a.vm;
  std::string out = "Emulator         " + std::string(vm::emulator_name(vm.emulator)) + ", " +
                    printable(vm.config) + "\n";
  out +=
      "Machine          " + (vm.machine.empty() ? std::string("not known") : printable(vm.machine));
  if (!vm.bios.empty()) out += ", BIOS " + printable(vm.bios);
  out += "\nBIOS files       " +
         (vm.bios_files.empty() ? std::string("not found") : joined(vm.bios_files, " + ")) + "\n";
  // Without BIOS files the probe and table hold only their initial values, so the line is left
  // out.
  if (a.analysed) out += "BIOS             " + system_text(a) + "\n";
  const vm::CmosFile& f = vm.cmos;
  if (f.path.empty()) {
    out += "CMOS file        not named\n";
  } else {
    out += "CMOS file        " + printable(f.path) + "\n                 " +
           std::to_string(f.size) + " bytes as " + std::string(vm::emulator_name(vm.emulator)) +
           " reads it";
    // The file's real size is shown only where it differs, which is also a reason for an
    // installation to be refused.
    if (f.exists && f.file_size != f.size)
      out += " (the file has " + std::to_string(f.file_size) + ")";
    out += ": " + cmos_state(f) + "\n";
  }
  // Only the first entry is tested before both are read, so code that fills cmos_drives has to
  // fill the two together.
  if (a.cmos_drives[0])
    out += "CMOS types       drive 0 " + cmos_type_text(*a.cmos_drives[0]) + ", drive 1 " +
           cmos_type_text(*a.cmos_drives[1]) + "\n";
  for (const VmDrive& d : a.drives) drive_text(a, d, out);
  if (vm.drives.empty()) out += "Drives           none in the configuration\n";
  // These lines carry paths as they were given, so they are escaped here, when printed, and not
  // when they were collected.
  for (const std::string& l : a.done) out += "Done             " + printable(l) + "\n";
  for (const std::string& l : vm.missing) out += "Missing          " + printable(l) + "\n";
  for (const std::string& l : vm.warnings) out += "Warning          " + printable(l) + "\n";
  return out;
}

std::string vm_json(const VmAnswer& a) {
  const vm::Vm& vm = a.vm;
  JsonOut j(2048);
  j.object().text("schema", "geomatch-vm").number("version", kVmJsonVersion);
  j.text("emulator", vm::emulator_name(vm.emulator)).text("config", vm.config);
  optional_text(j, "machine", vm.machine);
  optional_text(j, "bios", vm.bios);
  j.texts("bios_files", vm.bios_files);
  if (a.analysed) {
    j.object("system").text("class", class_text(a.probe)).text("class_id", class_id(a.probe));
    if (a.probe.dated) {
      j.text("date", a.probe.date);
    } else {
      j.null("date");
    }
    // Decided by the search alone, while the text also asks for an AT's BIOS before it names a
    // table.
    if (a.search != bt::TableSearch::not_found) {
      j.text("table", far_text(a.table)).number("types", a.num_types);
    } else {
      j.null("table").null("types");
    }
    optional_text(j, "family", a.family);
    j.end_object();
  } else {
    j.null("system");
  }
  const vm::CmosFile& f = vm.cmos;
  j.object("cmos");
  optional_text(j, "path", f.path);
  j.number("size", f.size).flag("exists", f.exists);
  // Null, not 0, for a missing file, so that it can be told from an empty one.
  if (f.exists) {
    j.number("file_size", f.file_size);
  } else {
    j.null("file_size");
  }
  // Both halves are needed: an empty no_setup says nothing about a file that does not exist.
  j.flag("valid_setup", f.exists && f.no_setup.empty());
  optional_text(j, "no_setup", f.no_setup);
  if (a.cmos_drives[0]) {
    j.array("drive_types");
    // Both drives are listed, in order. A negative type is written as 0, so a reader meets a
    // single value for none.
    for (int d = 0; d < 2; ++d)
      j.object()
          .number("drive", d)
          .number("type", std::max(0, a.cmos_drives[d]->type))
          .end_object();
    j.end_array();
  } else {
    j.null("drive_types");
  }
  j.end_object();
  j.array("drives");
  for (const VmDrive& d : a.drives) drive_json(j, d);
  j.end_array();
  j.texts("done", a.done).texts("missing", vm.missing).texts("warnings", vm.warnings);
  j.end_object();
  return std::string(j.str());
}

}  // namespace gm::report
