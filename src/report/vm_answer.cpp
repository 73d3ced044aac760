// The VM's machine, each drive's type on its BIOS, and the installation into its CMOS file.
#include "report/vm_answer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "machine/cmos.h"
#include "machine/cmos_image.h"
#include "machine/cmos_setup.h"
#include "machine/rom.h"
#include "shell/run_context.h"
#include "vm/disk_fit.h"

namespace gm::report {
namespace {

namespace bt = biostable;

// Finds the BIOS drive type for each fixed disk of a VM and, when asked, writes those types into
// its CMOS file. answer_vm leads: bios_drives numbers the disks, then a first machine on a CMOS
// held in memory lets analyse_machine fill in each selected drive through choose_type and
// fit_notes. For an installation, refusal next gathers the reasons to stop, and only then does
// open_cmos touch the disk and a second machine write the types. The VmAnswer carries everything
// between the steps, including the error and status that end the run early.
std::string geometry_text(const vm::Geometry& g) {
  return std::to_string(g.cylinders) + "/" + std::to_string(g.heads) + "/" +
         std::to_string(g.sectors);
}

// The drive as the search sees it: an IDE drive translates any geometry, so that only the
// capacity counts; the others talk to the BIOS in their own.
bt::DriveGeometry search_drive(const vm::Drive& d) {
  const vm::Geometry& g = d.geometry;
  bt::DriveGeometry s;
  // The counts are cut to the limits of the search's fields; a plain cast would wrap, so 70000
  // cylinders would become 4464 instead of 65535.
  s.cyls = static_cast<uint16_t>(std::min<uint32_t>(g.cylinders, 0xFFFF));
  s.heads = static_cast<uint8_t>(std::min<uint32_t>(g.heads, 0xFF));
  s.spt = static_cast<uint8_t>(std::min<uint32_t>(g.sectors, 0xFF));
  // Anything negative ends as -1, and 40000 ends as 32767, where a cast to 16 bits would have made
  // it negative.
  s.wpc = static_cast<int16_t>(std::clamp(d.write_precomp, -1, 0x7FFF));
  s.at_bus = d.controller == vm::Controller::Ide;
  // Multiplied as floats from the uncut counts, so the capacity stays the disk's own: 70000 x 255
  // x 255 is 4551750000 sectors, more than 32 bits hold.
  s.sectors =
      static_cast<float>(g.cylinders) * static_cast<float>(g.heads) * static_cast<float>(g.sectors);
  return s;
}

// The type of d on the current machine's table, and what an installation takes.
void choose_type(const bt::TypeTable& table, VmDrive& d) {
  const vm::Geometry& g = d.drive.geometry;
  // One zero count is enough to stop here. The installation stays empty, so fit_notes adds nothing
  // and refusal() reports this text.
  if (g.cylinders == 0 || g.heads == 0 || g.sectors == 0) {
    d.refusal = "the drive's geometry is not known";
    return;
  }
  // Compares with the uncut geometry, not with search_drive's: a drive of 300 heads must not match
  // a type of 255. Where two types have the same geometry, the first in the table wins.
  const auto exact = std::find_if(table.types.begin(), table.types.end(), [&](const auto& t) {
    return t.cyls == g.cylinders && t.heads == g.heads && t.spt == g.sectors;
  });
  if (exact != table.types.end()) d.exact = exact->n;
  const bt::DriveGeometry s = search_drive(d.drive);
  // The search runs even when an exact type was found, because the answer shows the best type
  // beside the exact and the user one.
  d.best = bt::best_type(table, s).type;
  if (d.best != 0) d.best_entry = bt::read_type(bt::type_ptr(d.best));
  // The user entry is built from the cut values, since it has to fit the BIOS's record. It is
  // tried for every drive of known geometry, so that the answer can say why the user type is not
  // available.
  const bt::bios_type_rec user =
      user_type_entry(std::min<uint32_t>(g.cylinders, 0xFFFF), s.heads, s.spt, s.wpc, -1);
  d.user_refusal = bt::user_type_refusal(d.bios_drive, user);
  if (d.user_refusal.empty()) d.user = bt::bios_family().user.type;
  // The order is the policy: an exact table type, then the user type, then the nearest table type.
  // A drive with both an exact and a user type gets the exact one, which needs no geometry of its
  // own in the installation.
  if (d.exact != 0) {
    d.choice = TypeChoice::exact;
    d.installation = Installation{d.bios_drive, d.exact, std::nullopt};
  } else if (d.user != 0) {
    d.choice = TypeChoice::user;
    // The user installation carries the record and type 0. Code that wants its number takes it
    // from d.user or the BIOS family, not from the installation.
    d.installation = Installation{d.bios_drive, 0, user};
  } else if (d.best != 0) {
    d.choice = TypeChoice::best;
    d.installation = Installation{d.bios_drive, d.best, std::nullopt};
  } else {
    d.refusal = "no type of this BIOS carries " + geometry_text(g) +
                " (its user type: " + d.user_refusal + ")";
    return;
  }
  // From here on a refusal can stand beside an installation: the type was chosen, but the BIOS
  // would not accept it. refusal() stops on either case.
  d.refusal = installation_refusal(*d.installation);
}

// What the emulator will make of the type an installation takes, on this disk.
void fit_notes(vm::Emulator emulator, VmDrive& d) {
  if (!d.installation) return;
  const Installation& i = *d.installation;
  // A user installation brings its own heads and sectors; a table type's are read from the ROM of
  // the running machine, so this has to run while that machine exists.
  const bt::bios_type_rec e = i.user ? *i.user : bt::read_type(bt::type_ptr(i.type));
  vm::DiskFit fit;
  fit.type = i.user ? bt::bios_family().user.type : i.type;
  fit.heads = e.heads;
  fit.sectors = e.spt;
  fit.disk = d.drive.geometry;
  fit.partitions = d.drive.partitions;
  fit.emulator = emulator;
  d.notes = vm::disk_fit_problems(fit);
}

std::optional<std::vector<uint8_t>> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration. An empty file gives an empty vector, not nullopt.
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return b;
}

// The CMOS the analysis runs on: the file's setup where it holds a valid one, else the new
// setup --setup would write. valid says which.
std::vector<uint8_t> analysis_cmos(const vm::Vm& vm, bool& valid) {
  valid = false;
  if (vm.cmos.exists && vm.cmos.no_setup.empty()) {
    // A file that cannot be read, or whose size is not that of a CMOS image, falls through to the
    // built setup, and valid stays false.
    if (auto b = file_bytes(vm.cmos.path); b && machine::cmos_image_size(b->size())) {
      valid = true;
      return *b;
    }
  }
  machine::CmosSetup s = vm.setup;
  if (!machine::cmos_image_size(s.size)) s.size = machine::kCmosDefaultSize;
  // A setup with a problem still lets the analysis run, on default contents. The problem itself is
  // reported by refusal() when a setup is asked for.
  if (!machine::cmos_setup_problem(s).empty()) return machine::default_cmos_contents(s.size);
  return machine::cmos_setup_contents(s);
}

std::string load_bios(const vm::Vm& vm, std::vector<uint8_t>& image) {
  const std::vector<std::string>& f = vm.bios_files;
  // Needs at least one file name: any count but one reads both f[0] and f[1]. answer_vm calls this
  // only when the list is not empty.
  machine::RomLoad r = f.size() == 1 ? machine::load_rom(f[0]) : machine::load_rom_pair(f[0], f[1]);
  if (!r) {
    std::string why = "the BIOS files: ";
    why += r.error().message();
    return why;
  }
  image = std::move(*r);
  return {};
}

bool selected(const VmDrive& d, const VmRequest& request) {
  // Disks the BIOS does not serve have -1 and are not selected, even when request.drive is
  // negative and so asks for every drive.
  return d.bios_drive >= 0 && (request.drive < 0 || d.bios_drive == request.drive);
}

// Reads the machine the context built: its class, table and family, the CMOS drive types where
// the file holds a valid setup (as report reads them), and each selected drive's type.
void analyse_machine(machine::EmulatedPc& pc, bool cmos_valid, const VmRequest& request,
                     VmAnswer& a) {
  pc.set_user_types(bt::recognise_bios_family().user);  // as a real BIOS knows its own
  a.analysed = true;
  if (const bt::BiosFamily& family = bt::bios_family(); family.known) a.family = family.name;
  Request facts;
  // Without a valid file the machine runs on a made-up setup, whose drive types must not be
  // reported as the file's.
  facts.cmos = cmos_valid;
  facts.best = false;
  facts.types = false;
  const Analysis m = analyse(facts).analysis;
  a.probe = m.probe;
  a.search = m.search;
  a.table = m.table;
  a.num_types = m.num_types;
  if (cmos_valid) std::copy(std::begin(m.drives), std::end(m.drives), a.cmos_drives);
  const bt::TypeTable table = bt::read_type_table();
  for (VmDrive& d : a.drives) {
    if (!selected(d, request)) continue;
    // Set before the class is checked, so that the text shows the refusal below for a BIOS that is
    // not an AT's.
    d.typed = true;
    if (a.probe.at != 1) {
      d.refusal = "the BIOS is not an AT's (" + std::string(a.probe.class_text + 1) +
                  "): it keeps no drive types in CMOS";
      continue;
    }
    choose_type(table, d);
    fit_notes(a.vm.emulator, d);
  }
}

std::string size_text(std::size_t n) { return std::to_string(n) + " bytes"; }

// Why the CMOS file cannot take what request asks, one line; empty when it can.
std::string cmos_file_refusal(const vm::Vm& vm, VmAction action) {
  const vm::CmosFile& f = vm.cmos;
  const std::string emulator(vm::emulator_name(vm.emulator));
  if (f.path.empty())
    return vm.emulator == vm::Emulator::Bochs
               ? "the bochsrc names no CMOS file (cmosimage: file=...)"
               : "the VM names no CMOS file";
  // The two actions want opposite files: install needs a valid setup to change, while setup turns
  // one away so that it is not overwritten.
  if (action == VmAction::install) {
    if (!f.exists) return f.path + " is not there yet: --setup makes it";
    if (!f.no_setup.empty())
      return f.path + " holds no valid setup (" + f.no_setup + "): --setup makes one";
  } else if (f.exists && f.no_setup.empty()) {
    return f.path +
           " holds a valid setup already: --install sets its drive types (move the file "
           "away first to have a new setup made)";
  }
  // Holds for both actions, but only for a file that exists; with setup a missing file is created
  // in the size the emulator reads.
  if (f.exists && f.file_size != f.size)
    return f.path + " has " + size_text(f.file_size) + " where " + emulator + " reads " +
           size_text(f.size) + ": move it away first to have a new setup made";
  return {};
}

// Opens the CMOS file for the installation, locked; for --setup, creating it (and its folder)
// and writing the new setup first.
std::unique_ptr<machine::Cmos> open_cmos(const vm::Vm& vm, VmAction action, VmAnswer& a) {
  const std::string& path = vm.cmos.path;
  if (action == VmAction::setup) {
    // Keeps the slash: "vms/a.nvr" gives "vms/". Without a slash, npos + 1 wraps to 0, the folder
    // is empty and nothing is made.
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    struct stat st {};
    // Only a missing folder is made, and only its last level. Other stat errors are left for the
    // opening below to report.
    if (!dir.empty() && ::stat(dir.c_str(), &st) != 0 && errno == ENOENT) {
      if (::mkdir(dir.c_str(), 0777) != 0) {
        a.error = dir + ": cannot be made: " + std::strerror(errno) + "; nothing changed";
        a.status = 1;
        return nullptr;
      }
      a.done.push_back("Folder made: " + dir);
    }
  }
  machine::Result<machine::CmosImage::Opened> o = machine::CmosImage::open(path, vm.cmos.size);
  // A warning stops the run as well as an error does: an image that opened with a warning gives
  // status 2, one that did not open status 1.
  if (!o || !o->warning.empty()) {
    a.error = (o ? o->warning : o.error().message()) + "; nothing changed";
    a.status = o ? 2 : 1;
    return nullptr;
  }
  if (action == VmAction::setup) {
    machine::CmosSetup s = vm.setup;
    // The size comes from the CMOS file's description, the same that the image was opened with,
    // and not from the setup's own field.
    s.size = vm.cmos.size;
    // Saved before the image becomes the machine's CMOS, so that the second machine starts from
    // the new setup.
    if (const machine::Result<void> saved = o->image->save(machine::cmos_setup_contents(s));
        !saved) {
      a.error = "the new setup: ";
      a.error += saved.error().message();
      a.status = 1;
      return nullptr;
    }
    a.done.push_back("New setup written: " + path + ", " + size_text(s.size));
  }
  return machine::make_image_cmos(std::move(o->image));
}

// Why the installation request asks for is refused before anything is written; empty when not.
std::string refusal(const VmAnswer& a, const VmRequest& request) {
  const vm::Vm& vm = a.vm;
  // Checked first, because an installation made while the emulator runs would be lost when it
  // exits.
  if (!vm.held_open.empty())
    return vm.held_open.front() +
           ": stop the emulator first (it writes its CMOS file back when it exits); nothing "
           "changed";
  if (!a.analysed) {
    std::string why = "the BIOS files were not found";
    if (!vm.missing.empty()) why += " (" + vm.missing.front() + ")";
    return why + ": no type can be chosen; nothing changed";
  }
  if (const std::string why = cmos_file_refusal(vm, request.action); !why.empty())
    return why + "; nothing changed";
  if (const std::string why = machine::cmos_setup_problem(vm.setup);
      request.action == VmAction::setup && !why.empty())
    return "the new setup: " + why + "; nothing changed";
  bool any = false;
  for (const VmDrive& d : a.drives) {
    if (!selected(d, request)) continue;
    any = true;
    // One refused drive stops the whole request, so that a VM with two disks is not left with only
    // one of them installed.
    if (!d.refusal.empty())
      return "drive " + std::to_string(d.bios_drive) + " (" + d.drive.name + "): " + d.refusal +
             "; nothing changed";
  }
  // A setup without any selected drive goes on: the new setup is written with no type installed by
  // the loop in answer_vm.
  if (!any && request.action == VmAction::install)
    return "the VM has no fixed disk the BIOS serves" +
           (vm.missing.empty() ? std::string() : " (" + vm.missing.front() + ")") +
           ": nothing to install";
  return {};
}

}  // namespace

std::vector<VmDrive> bios_drives(const vm::Vm& vm) {
  std::vector<VmDrive> drives;
  // Numbers go out in configuration order, and only to disks on the controllers the BIOS serves.
  // IDE, SCSI, IDE, MFM become 0, -1, 1, -1, the last because two are already given.
  int next = 0;
  for (const vm::Drive& d : vm.drives) {
    VmDrive v;
    v.drive = d;
    switch (d.controller) {
      case vm::Controller::Mfm:
      case vm::Controller::Esdi:
      case vm::Controller::Ide:
        if (next < 2) {
          v.bios_drive = next++;
        } else {
          v.not_served = "the BIOS serves two fixed disks";
        }
        break;
      case vm::Controller::Scsi:
        v.not_served = "a SCSI disk: the adapter's own BIOS serves it (CMOS type 0)";
        break;
      case vm::Controller::Xta:
        v.not_served = "an XTA disk: the controller's own BIOS serves it";
        break;
      case vm::Controller::None:
        v.not_served = "on no controller";
        break;
    }
    drives.push_back(std::move(v));
  }
  return drives;
}

VmAnswer answer_vm(vm::Vm v, const VmRequest& request, machine::FrontEnd& front) {
  VmAnswer a;
  // Has to read v before the next line moves it into the answer.
  a.drives = bios_drives(v);
  a.vm = std::move(v);
  const vm::Vm& vm = a.vm;
  // A drive number that does not exist ends the run before any ROM is loaded. The -1 of disks not
  // served cannot match, as the request is 0 or more here.
  if (request.drive >= 0 && std::none_of(a.drives.begin(), a.drives.end(), [&](const VmDrive& d) {
        return d.bios_drive == request.drive;
      })) {
    a.error = "--drive " + std::to_string(request.drive) + ": the VM has no fixed disk " +
              std::to_string(request.drive) + " that the BIOS serves";
    a.status = 2;
    return a;
  }
  std::vector<uint8_t> rom;
  if (!vm.bios_files.empty()) {
    if (const std::string why = load_bios(vm, rom); !why.empty()) {
      a.error = why;
      a.status = 2;
      return a;
    }
    bool cmos_valid = false;
    machine::PcConfig c;
    // Copied, not moved: the second machine below needs the same ROM.
    c.system_rom = rom;
    // The CMOS is in memory, so whatever the analysis does leaves the file alone. analysis_cmos
    // also sets cmos_valid, which analyse_machine needs.
    c.cmos = machine::make_memory_cmos(analysis_cmos(vm, cmos_valid));
    // Lives only in this block, so the first machine is gone before the second is built.
    shell::RunContext run(std::move(c), front);
    analyse_machine(run.pc(), cmos_valid, request, a);
  }
  if (request.action == VmAction::report) return a;
  if (const std::string why = refusal(a, request); !why.empty()) {
    a.error = why;
    a.status = 2;
    return a;
  }
  machine::PcConfig c;
  c.system_rom = std::move(rom);
  c.cmos = open_cmos(vm, request.action, a);
  // open_cmos has already set the error and status.
  if (!c.cmos) return a;
  shell::RunContext run(std::move(c), front);
  machine::EmulatedPc& pc = run.pc();
  // Repeated because the second machine is a new one and knows nothing of what the first was
  // given.
  pc.set_user_types(bt::recognise_bios_family().user);
  for (const VmDrive& d : a.drives) {
    if (!selected(d, request) || !d.installation) continue;
    // the machine is new: the table is located again, and the type accepted as before
    if (const std::string why = installation_refusal(*d.installation); !why.empty()) {
      a.error = "drive " + std::to_string(d.bios_drive) + ": " + why;
      a.status = 1;
      return a;
    }
    const std::optional<std::string> done = install(*d.installation);
    // Drives are installed one after the other, so a failure on drive 1 leaves drive 0 written;
    // its line in a.done says so.
    if (!done) {
      a.error = "ERROR Drive Type NOT! updated: drive " + std::to_string(d.bios_drive);
      if (const auto failure = pc.cmos().failure()) {
        a.error += ": ";
        a.error += failure->message();
      }
      a.status = 1;
      return a;
    }
    a.done.push_back(*done);
  }
  // the drive types as the next power-on finds them
  pc.power_on();
  // Replaces what the analysis read, and fills the types in after a new setup, where the analysis
  // had none to report.
  CmosDrive now[2];
  read_cmos_drives(now);
  std::copy(std::begin(now), std::end(now), a.cmos_drives);
  return a;
}

}  // namespace gm::report
