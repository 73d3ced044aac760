// geomatch vm PATH: what an emulator's VM holds (its BIOS files, CMOS file and fixed disks) and
// the type of its BIOS for each disk; --install installs those types into the CMOS file the
// emulator reads, --setup writes a new complete setup there first.
#include <cstdio>
#include <string>

#include "cli/options.h"
#include "commands/commands.h"
#include "commands/disk_image.h"
#include "frontends/headless.h"
#include "report/vm_answer.h"
#include "runner/output.h"
#include "vm/disk_fit.h"
#include "vm/machines.h"
#include "vm/setup_choices.h"
#include "vm/vm.h"

namespace gm::commands {
namespace {

constexpr unsigned kVmGroups =
    cli::kVmOptions | cli::kSetupOptions | cli::kInfoOptions | cli::kOperands;

constexpr const char* kVmUsage =
    "Usage: geomatch vm PATH [--roms DIR] [--drive N] [--install | --setup] [--json]\n"
    "What the VM of 86Box, PCem, Bochs or MAME at PATH (its folder or configuration\n"
    "file) holds: its BIOS files, the CMOS file the emulator reads and each fixed\n"
    "disk, and this BIOS's type for each disk (exact first, then the user type, then\n"
    "the best). --install installs the types into the CMOS file, --setup writes a new\n"
    "complete setup with them where the file holds none (the machine's diskettes,\n"
    "memory and display, or those --diskettes, --memory and --display give).\n";

// What the command is asked, from its options.
struct VmOptions {
  std::string path;
  vm::ReadOptions read;
  report::VmRequest request;
  bool json = false;
};

// The geometry a disk image's header holds, for an emulator that takes it from there.
std::optional<vm::Geometry> image_geometry(const std::string& image) {
  const DiskImageResult d = read_disk_image(image);
  if (!d.geometry) return std::nullopt;
  return vm::Geometry{d.geometry->cyls, d.geometry->heads, d.geometry->spt};
}

// The heads and sectors per track a disk image's partitions were made with, where its first
// sector tells.
std::optional<vm::PartitionGeometry> image_partitions(const std::string& image) {
  if (image.empty()) return std::nullopt;
  const DiskImageResult d = read_disk_image(image);
  if (d.first_sector.empty()) return std::nullopt;
  return vm::partition_geometry(d.first_sector).geometry;
}

VmOptions vm_options(const cli::VmOptions& o) {
  VmOptions v;
  v.path = o.operands.front();
  v.read = vm::ReadOptions::from_environment();
  v.read.roms = o.roms;
  v.read.disk_image = o.disk_image;
  v.read.image_geometry = image_geometry;
  v.request.drive = o.drive.value_or(-1);
  if (o.install) v.request.action = report::VmAction::install;
  if (o.setup) v.request.action = report::VmAction::setup;
  v.json = o.json;
  return v;
}

// The user's choices over the machine's own diskettes, memory and display in a new setup.
void choose_setup(const vm::SetupChoices& choices, vm::Vm& v) {
  vm::NewSetup s{v.setup, {}, v.emulator, false};
  if (const vm::MachineEntry* m = vm::find_machine(v.emulator, v.machine))
    s.remaps_top = m->remaps_top;
  vm::apply_choices(choices, s);
  v.setup = s.setup;
}

}  // namespace

int vm_command(std::span<const char* const> args, const runner::HostIo& io) {
  auto fail = [&](const std::string& line, int status = 2) {
    return command_error(io, "vm", line, status);
  };
  cli::Parsed<cli::VmOptions> parsed;
  if (auto done = parse_command("vm", args, kVmGroups, kVmUsage, io, parsed)) return *done;
  if (parsed.options.operands.size() != 1)
    return fail("give one VM folder or configuration file (try --help)");
  if (parsed.options.setup_choices.any() && !parsed.options.setup)
    return fail("--diskettes, --memory and --display choose what --setup writes: give --setup too");
  const VmOptions o = vm_options(parsed.options);
  vm::ReadResult read = vm::read_vm(o.path, o.read);
  if (!read.vm) return fail(read.error);
  for (vm::Drive& d : read.vm->drives) d.partitions = image_partitions(d.image);
  choose_setup(parsed.options.setup_choices, *read.vm);
  frontends::HeadlessFrontEnd front;
  report::VmAnswer a = report::answer_vm(std::move(*read.vm), o.request, front);
  // A refusal comes before anything is written: its reason alone.
  if (a.status == 2 && a.done.empty()) return fail(a.error);
  // After a change, the VM's files as they are now (a CMOS file made, its state).
  if (!a.done.empty())
    if (vm::ReadResult again = vm::read_vm(o.path, o.read); again.vm) a.vm = std::move(*again.vm);
  const std::string out = o.json ? report::vm_json(a) + "\n" : report::vm_text(a);
  const auto written = runner::write_checked(io.out, out);
  if (!a.error.empty()) return fail(a.error, a.status);
  if (written) return 0;
  std::string done;
  for (const std::string& d : a.done) {
    done += done.empty() ? "; all the same: " : ", ";
    done += d;
  }
  return fail(written.error().message() + done, 1);
}

}  // namespace gm::commands
