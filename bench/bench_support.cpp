/*
 * Gives the benchmarks their inputs and yardsticks: a list of ROM images, an emulated machine set
 * up on one of them, a timed memory read, child processes and folders of image files to scan. The
 * image list and both scan folders are function-local statics, built at the first call and shared
 * by reference from then on. Both folders come from one helper, which also arranges their removal
 * at exit.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "machine/rom.h"

namespace gm::bench {

std::string roms_dir() {
  const char* env = std::getenv("GEOMATCH_TEST_ROMS");
  // An empty variable counts as unset.
  return env != nullptr && *env != '\0' ? env : std::string(GM_SOURCE_DIR) + "/../shared/roms";
}

const std::vector<Image>& images() {
  static const std::vector<Image> list = [] {
    std::vector<Image> v{{"built-in", {}}};
    const std::string dir = roms_dir();
    if (std::filesystem::exists(dir + "/ami-286.bin")) {
      v.push_back({"ami-286", machine::load_rom(dir + "/ami-286.bin").value()});
      v.push_back({"ibm5170", machine::load_rom_pair(dir + "/ibm5170-1984-even.bin",
                                                     dir + "/ibm5170-1984-odd.bin")
                                  .value()});
    }
    return v;
  }();
  return list;
}

namespace {

machine::PcConfig config_of(const Image& image) {
  machine::PcConfig config;
  config.system_rom = image.bytes;
  return config;
}

}  // namespace

// front_ is declared before run_, so it is already built when run_ takes it and is destroyed after
// it.
Bench::Bench(const Image& image) : run_(config_of(image), front_) {}

void read_floor(benchmark::State& state, std::size_t bytes) {
  static std::vector<uint64_t> buffer(128 * 1024 / sizeof(uint64_t), 0x0101010101010101ULL);
  const std::size_t words = bytes / sizeof(uint64_t);
  for (auto _ : state) {
    uint64_t sum = 0;
    for (std::size_t done = 0; done < words;) {
      // A read longer than the buffer starts again at its beginning: 262,144 bytes are 32,768
      // words, so two passes over 16,384.
      const std::size_t n = std::min(words - done, buffer.size());
      for (std::size_t i = 0; i < n; ++i) sum += buffer[i];
      done += n;
    }
    // Without a use of the sum the compiler could drop the reading loop.
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

int run_process(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // args holds pointers into these strings, so the copy must stay alive and unchanged until the
  // spawn.
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A wait that a signal interrupts is taken up again.
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A child ended by a signal gives -1, as does one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder of 500 copies of the built-in ROM, each a 64 KiB image file, made for this run (a
// folder of its own, removed at the end).
namespace {

// A folder of its own for this run, removed at the end.
std::string* temp_folder() {
  static auto* const made = new std::vector<std::string>;  // kept to the end, then removed
  auto* d =
      new std::string(std::filesystem::temp_directory_path().string() + "/geomatch-bench-XXXXXX");
  if (::mkdtemp(d->data()) == nullptr) throw std::runtime_error("mkdtemp: no folder to scan");
  // Only the first folder registers the handler, which removes every folder listed by the time of
  // exit.
  if (made->empty())
    std::atexit([] {
      std::error_code ec;
      for (const std::string& f : *made) std::filesystem::remove_all(f, ec);
    });
  made->push_back(*d);
  return d;
}

}  // namespace

const std::string& real_scan_folder() {
  static const std::string* const dir = [] {
    if (!std::filesystem::exists(roms_dir() + "/ami-286.bin")) return new std::string;
    std::string* d = temp_folder();
    // Each copy creates its own folder, copy10 to copy59, with the files directly in the source
    // but not its subfolders.
    for (int i = 0; i < 50; ++i)
      std::filesystem::copy(roms_dir(), *d + "/copy" + std::to_string(10 + i));
    return d;
  }();
  return *dir;
}

const std::string& scan_folder() {
  static const std::string* const dir = [] {
    std::string* d = temp_folder();
    const std::vector<uint8_t> rom = machine::builtin_rom();
    for (int i = 0; i < 500; ++i) {
      std::ofstream out(*d + "/image" + std::to_string(1000 + i) + ".bin", std::ios::binary);
      out.write(reinterpret_cast<const char*>(rom.data()),
                static_cast<std::streamsize>(rom.size()));
    }
    return d;
  }();
  return *dir;
}

}  // namespace gm::bench
