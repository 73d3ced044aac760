// An emulator's virtual machine as its own files describe it: which BIOS files it loads, which
// CMOS file it reads (and how many bytes of it), and each fixed disk's geometry and controller.
// Read from the emulators' own formats, never written: what the machine/ layer installs goes
// into the CMOS file named here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cmos_setup.h"

namespace gm::vm {

enum class Emulator : uint8_t { Box86, PCem, Bochs, Mame };
// "86Box", "PCem", "Bochs", "MAME".
std::string_view emulator_name(Emulator e);

// The kind of fixed-disk controller the drive hangs on.
enum class Controller : uint8_t { None, Mfm, Esdi, Ide, Xta, Scsi };
// "MFM/RLL", "ESDI", "IDE", "XTA", "SCSI", "none".
std::string_view controller_name(Controller c);

struct Geometry {
  uint32_t cylinders = 0;
  uint32_t heads = 0;
  uint32_t sectors = 0;  // per track
  bool operator==(const Geometry&) const = default;
};

struct Drive {
  std::string name;        // the configuration's name for it: "hdd_01", "ata0-master", ...
  Geometry geometry;       // as the emulator will use it; all zero when the configuration has none
  int write_precomp = -1;  // where the configuration gives one
  std::string image;       // the disk image's path, as the emulator resolves it
  Controller controller = Controller::None;
  std::string controller_key;  // the configuration's controller value, where it has one
  std::string translation;     // Bochs: the BIOS translation of the drive (none, lba, ...)
};

// The CMOS file of the machine: the one the emulator reads, whether or not it exists yet.
struct CmosFile {
  std::string path;
  std::size_t size = 0;  // the bytes the emulator reads
  bool exists = false;
  std::size_t file_size = 0;  // of the existing file
  // Why the existing file holds no valid setup (blank, marked bad, wrong checksum); empty
  // when it holds one, or when there is no file.
  std::string no_setup;
  uint8_t fill = 0xFF;  // the byte a new file of this emulator starts from
};

struct Vm {
  Emulator emulator = Emulator::Box86;
  std::string config;   // the configuration file read (the nvram folder for MAME)
  std::string machine;  // the emulator's name of the machine: 86Box machine, PCem model, ...
  std::string bios;     // the chosen BIOS where the machine offers a choice
  // The BIOS files found, in the order the emulator loads them (a pair: even first, as their
  // contents show it).
  std::vector<std::string> bios_files;
  CmosFile cmos;
  std::vector<Drive> drives;
  // The machine as the configuration sets it up, for a new CMOS setup: size, diskettes,
  // memory, display (the emulator's defaults where the configuration says nothing).
  machine::CmosSetup setup;
  // Every piece that could not be found, naming the key or file looked for.
  std::vector<std::string> missing;
  // What the user should know: a CMOS file of another size than the emulator reads, an old
  // name of it lying beside, a geometry the emulator cuts down, an emulator running on it.
  std::vector<std::string> warnings;
  // The VM's files that another process holds open, "PATH is open in process PID (NAME)": the
  // emulator running on it (also among the warnings).
  std::vector<std::string> held_open;
};

// Where the readers look besides the VM's own files.
struct ReadOptions {
  std::string roms;        // a ROM folder laid out as that emulator keeps it (--roms)
  std::string disk_image;  // MAME: the disk given on its command line
  std::string machine;     // MAME: the driver, where the nvram folder does not tell
  // The geometry a disk image's header holds (null where it holds none), for an emulator that
  // takes the geometry from the image (MAME); where not given, that geometry is missing.
  std::function<std::optional<Geometry>(const std::string& image)> image_geometry;
  std::string program_dir;  // 86Box: the folder of its executable (its roms/ beside it)
  // The environment of the emulator's user, for 86Box's ROM search order.
  std::optional<std::string> home, xdg_data_home, xdg_data_dirs;
  static ReadOptions from_environment();
};

struct ReadResult {
  std::optional<Vm> vm;  // none when the path holds no VM of a known emulator
  std::string error;     // then why, naming the path
};

// Reads the VM at path: a VM folder or its configuration file, of whichever emulator it is.
ReadResult read_vm(const std::string& path, const ReadOptions& options);

ReadResult read_86box(const std::string& config, const ReadOptions& options);
ReadResult read_pcem(const std::string& config, const ReadOptions& options);
ReadResult read_bochs(const std::string& bochsrc, const ReadOptions& options);
ReadResult read_mame(const std::string& folder, const ReadOptions& options);

}  // namespace gm::vm
