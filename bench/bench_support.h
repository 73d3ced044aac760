// What the benchmarks share: the images they measure, a machine built on one, and the floor,
// the time to read a number of bytes from memory.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/headless.h"
#include "shell/run_context.h"

namespace gm::bench {

// A BIOS image: the built-in one (empty bytes) or a real one.
struct Image {
  std::string name;
  std::vector<uint8_t> bytes;
};
// The built-in machine, then ami-286.bin (a user type to find) and the IBM 5170 pair (none)
// when the real images are there (GEOMATCH_TEST_ROMS, or ../shared/roms).
const std::vector<Image>& images();
std::string roms_dir();

// An emulated PC on an image, installed as the current machine, the program's state as at
// load.
class Bench {
 public:
  explicit Bench(const Image& image);
  machine::EmulatedPc& pc() { return run_.pc(); }

 private:
  frontends::HeadlessFrontEnd front_;
  shell::RunContext run_;
};

// Reads bytes bytes of memory (a 128 KiB buffer over and over), as fast as the machine can.
void read_floor(benchmark::State& state, std::size_t bytes);

// A folder of 500 copies of the built-in ROM, each a 64 KiB image file, made at the first call.
const std::string& scan_folder();
// A folder like a collection of real images: 50 copies of the folder of real images, each in a
// folder of its own (so that the pairs are found), of every class, with and without a table and
// a user-definable type, and a file that is no image. Made at the first call; empty when the
// real images are not there. (In scan_folder every image has a table and a user-definable
// type: each JSON line holds the best type of every model.)
const std::string& real_scan_folder();

// Starts argv[0] with its arguments, output to /dev/null, and waits for it; the exit status.
int run_process(const std::vector<std::string>& argv);

}  // namespace gm::bench
