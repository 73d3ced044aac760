// geomatch scan: the report of every BIOS image under the given files and folders, in one
// process: a table (or one JSON object a line), the files that are no BIOS image with the
// reason, and a summary.
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#include <pthread.h>
#endif

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/options.h"
#include "commands/commands.h"
#include "commands/scan_pairs.h"
#include "commands/scan_pool.h"
#include "commands/scan_tree.h"
#include "frontends/headless.h"
#include "machine/printable.h"
#include "machine/rom.h"
#include "machine/rom_area.h"
#include "report/report.h"
#include "shell/run_context.h"

namespace gm::commands {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kScanGroups = cli::kScanOptions | cli::kInfoOptions | cli::kOperands;
constexpr const char* kScanUsage =
    "Usage: geomatch scan PATH... [--json]\n"
    "The report of every BIOS image under the files and folders given, one a line.\n"
    "Even/odd pairs are recognised by their names (even/odd, u27/u47, lo/hi,\n"
    "low/high, l/h as words of the name, the rest the same), and two files of one\n"
    "folder and one size that are no BIOS alone by what they make together.\n";

bool bios_size(std::size_t n) { return n >= 8 * 1024 && n <= 1024 * 1024 && (n & (n - 1)) == 0; }

// The reason a loaded image (as mapped) is no BIOS image, or empty.
std::string not_a_bios(const std::vector<uint8_t>& image) {
  if (!bios_size(image.size()))
    return "its size of " + std::to_string(image.size()) +
           " bytes is not a BIOS image's (a power of two from 8 KiB to 1 MiB)";
  return machine::not_a_system_bios(image);
}

void progress(std::size_t done, std::size_t total) {
  constexpr int kWidth = 40;
  const int filled = total == 0 ? kWidth : static_cast<int>(done * kWidth / total);
  std::fprintf(stderr, "\rscanning [%.*s%*s] %zu/%zu", filled,
               "########################################", kWidth - filled, "", done, total);
  std::fflush(stderr);
}

std::string class_of(const report::Analysis& a) {
  std::string c = a.probe.class_text + 1;  // without its leading blank
  const auto detected = c.rfind(" detected");
  return detected == std::string::npos ? c : c.substr(0, detected);
}

// The files of one image or pair, even then odd, and how a pair was found.
struct Files {
  std::vector<std::string> paths;
  bool by_content = false;
};

// One image's file, or a pair's as "even + odd" (the odd one by its name alone when the two
// share a folder).
std::string files_text(const Files& f) {
  if (f.paths.size() == 1) return f.paths[0];
  const fs::path even(f.paths[0]), odd(f.paths[1]);
  return f.paths[0] + " + " +
         (even.parent_path() == odd.parent_path() ? odd.filename().string() : f.paths[1]);
}

// The files as the table shows them: a pair found by content is marked so.
std::string files_column(const Files& f) {
  return machine::printable(files_text(f) + (f.by_content ? " (even + odd by content)" : ""));
}

// What the scan prints for one image or pair, and what its summary counts.
struct Scanned {
  std::string line;
  report::Pieces pieces;  // or, an image's JSON line, these one after the other
  bool image = false;     // a BIOS image, analysed; otherwise skipped
  bool pair = false, table = false, user_type = false;
  std::string machine_class;
  const char* class_id = "";
  // A single file that is no BIOS alone, of a chip's size, with other single files in its
  // folder: its size and its bytes as mapped in a pair, for pairing by content.
  std::size_t size = 0;
  std::vector<uint8_t> chip;
};

// The program's analysis of one BIOS image, on the calling thread's machine and program state,
// with the types of the table and the best types when full (for JSON); the reason it is none,
// or empty.
std::string analyse_image(std::vector<uint8_t> image, bool full, report::Analysis& a) {
  if (std::string reason = not_a_bios(image); !reason.empty()) return reason;
  frontends::HeadlessFrontEnd front;
  machine::PcConfig config;
  config.rom_area = std::make_shared<const machine::RomArea>(std::move(image));
  const shell::RunContext run(std::move(config), front);
  report::Request request;
  request.best = full;
  request.types = full;
  a = report::analyse(request).analysis;
  return a.probe.dated ? "" : "no BIOS date at F000:FFF5";
}

// The line of an image or pair that is no BIOS image, with the reason.
std::string skipped_line(const Files& f, const std::string& reason, bool json) {
  if (json) return report::scan_skipped_line(f.paths, reason);
  return report::formatted("%-50s %s: %s\n", "skipped", files_column(f).c_str(), reason.c_str());
}

// One image or pair analysed (its image as mapped) and its line written.
Scanned describe(const Files& f, std::vector<uint8_t> image, bool json) {
  Scanned s;
  report::Analysis a;
  std::string reason;
  try {
    reason = analyse_image(std::move(image), json, a);
  } catch (const std::exception& e) {
    reason = std::string("could not be read: ") + e.what();
  }
  if (!reason.empty()) {
    s.line = skipped_line(f, reason, json);
    return s;
  }
  s.image = true;
  s.pair = f.paths.size() == 2;
  s.table = !a.table.null();
  s.user_type = a.custom.has_value();
  s.machine_class = class_of(a);
  s.class_id = report::class_id(a.probe);
  if (json) {
    report::Source source;
    source.machine = files_text(f);
    const report::ScanPairing pairing{f.by_content ? "content" : "name"};
    s.pieces = report::scan_image_line(f.paths, a, source, s.pair ? &pairing : nullptr);
  } else {
    const std::string user = !a.at_class ? "-"
                             : a.custom  ? report::far_text(a.custom->where)
                                         : "none";
    s.line =
        report::formatted("%-16s %-8s %-9s %5d %-9s %4d %s\n", s.machine_class.c_str(),
                          machine::printable(a.probe.date).c_str(),
                          s.table ? report::far_text(a.table).c_str() : (a.at_class ? "none" : "-"),
                          a.num_types, user.c_str(), a.real_types, files_column(f).c_str());
  }
  return s;
}

// Candidate i read, analysed and its line written, on one of the pool's threads.
Scanned read_and_describe(const std::vector<Candidate>& candidates, std::size_t i, bool json) {
  const Candidate& c = candidates[i];
  Files f{c.files};
  Scanned skipped;
  if (!c.reason.empty()) {
    skipped.line = skipped_line(f, c.reason, json);
    return skipped;
  }
  std::vector<uint8_t> image, odd;
  std::string reason = read_scan_file(c.files[0], image);
  if (reason.empty() && c.files.size() == 2) {
    reason = read_scan_file(c.files[1], odd);
    if (reason.empty() && odd.size() != image.size())
      reason = "the two halves differ in size (" + std::to_string(image.size()) + " and " +
               std::to_string(odd.size()) + " bytes)";
  }
  if (!reason.empty()) {
    skipped.line = skipped_line(f, reason, json);
    return skipped;
  }
  std::vector<uint8_t> chip;
  if (c.files.size() == 2) {
    std::vector<uint8_t> even = std::move(image);
    image = machine::interleave(even, odd);
    machine::keep_last_system_rom(image);
    // Chips named the other way round: what they make together says which is even.
    if (machine::halves_look_swapped(image)) {
      image = machine::interleave(odd, even);
      machine::keep_last_system_rom(image);
      std::swap(f.paths[0], f.paths[1]);
      f.by_content = true;
    }
  } else if (c.one_of_several && chip_size(image.size()) &&
             !machine::not_a_system_bios(image).empty()) {
    const std::span<const uint8_t> mapped = mapped_chip(image);
    chip.assign(mapped.begin(), mapped.end());
  }
  const std::size_t size = image.size();
  machine::keep_last_system_rom(image);
  Scanned s = describe(f, std::move(image), json);
  s.size = size;
  s.chip = std::move(chip);
  return s;
}

Scanned scan_one(const std::vector<Candidate>& candidates, std::size_t i, bool json) {
  try {
    return read_and_describe(candidates, i, json);
  } catch (const std::exception& e) {  // out of memory
    Scanned s;
    s.line =
        skipped_line({candidates[i].files}, std::string("could not be read: ") + e.what(), json);
    return s;
  }
}

}  // namespace

int scan_command(std::span<const char* const> args, const runner::HostIo& io) {
  auto fail = [&](const std::string& line) { return command_error(io, "scan", line); };
  cli::Parsed<cli::ScanOptions> parsed;
  if (auto done = parse_command("scan", args, kScanGroups, kScanUsage, io, parsed)) return *done;
  const cli::ScanOptions& o = parsed.options;
  if (o.operands.empty()) return fail("give the files or folders to scan (try --help)");
  std::vector<Candidate> candidates;
  std::string refused;  // a named file or folder that is not there
  // The files found, paired, and the table's head printed: on this thread while the pool's
  // threads start.
  auto find = [&]() -> std::size_t {
    std::vector<ScanFile> files;
    for (const std::string& arg : o.operands)
      if (std::string e = collect(arg, files); !e.empty()) {
        refused = std::move(e);
        return 0;
      }
    candidates = pair_up(std::move(files));
    if (!o.json)
      std::fprintf(io.out, "%-16s %-8s %-9s %5s %-9s %4s %s\n", "CLASS", "DATE", "TABLE", "TYPES",
                   "USER TYPE", "REAL", "IMAGE");
    return candidates.size();
  };

  const bool bar = isatty(STDERR_FILENO) != 0;
  std::size_t images = 0, pairs = 0, with_table = 0, with_user = 0, skipped = 0;
  std::map<std::string, std::size_t> by_class, by_class_id;
  auto print = [&](const Scanned& s) {
    std::fwrite(s.line.data(), 1, s.line.size(), io.out);
    for (const auto& piece : s.pieces) std::fwrite(piece->data(), 1, piece->size(), io.out);
    if (!s.image) {
      ++skipped;
      return;
    }
    ++images;
    pairs += s.pair;
    with_table += s.table;
    with_user += s.user_type;
    ++by_class[s.machine_class];
    ++by_class_id[s.class_id];
  };
  // A file that may be one chip of a pair holds its line and those after it until the other
  // single files of its folder are read; then the chips that make a BIOS together are one
  // image, where the first of the two stands, analysed here.
  std::vector<std::pair<std::size_t, Scanned>> held;
  std::size_t hold_until = 0;
  auto release = [&] {
    std::vector<Chip> chips;
    std::vector<std::size_t> at;  // each chip's place in held
    for (std::size_t k = 0; k < held.size(); ++k) {
      Scanned& s = held[k].second;
      if (s.chip.empty()) continue;
      const Candidate& c = candidates[held[k].first];
      chips.push_back(
          {std::string_view(c.files[0]).substr(0, c.folder_len), s.size, std::move(s.chip)});
      at.push_back(k);
    }
    std::vector<bool> gone(held.size(), false);
    for (const auto& [even, odd] : pair_by_content(chips)) {
      const Files f{
          {candidates[held[at[even]].first].files[0], candidates[held[at[odd]].first].files[0]},
          true};
      held[std::min(at[even], at[odd])].second =
          describe(f, machine::interleave(chips[even].bytes, chips[odd].bytes), o.json);
      gone[std::max(at[even], at[odd])] = true;
    }
    for (std::size_t k = 0; k < held.size(); ++k)
      if (!gone[k]) print(held[k].second);
    held.clear();
  };
#ifdef __GLIBC__
  // What the threads free (an image, its machine, a JSON line of some 50 KB) is kept for the
  // next image rather than given back to the system each time and faulted in again, and an
  // image of up to 1 MiB comes from the heap rather than a mapping of its own: each return to
  // the system costs every processor running the scan a flush of its address cache.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  // The same for the threads' stacks: an analysis goes a few KiB deep, and stacks of 1 MiB
  // rather than the system's 8 MiB all fit the C library's cache of ended threads' stacks
  // (40 MiB), so that joining the threads gives none back.
  if (pthread_attr_t attr; pthread_attr_init(&attr) == 0) {
    pthread_attr_setstacksize(&attr, std::size_t{1} << 20);
    pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
  }
#endif
  // The images are read and analysed on the pool's threads, this one among them; here they are
  // printed in order. For a folder or several files the threads start while the files are
  // found, and each analyses the built-in machine meanwhile, so that its first image finds the
  // code and memory ready.
  std::error_code ec;
  const bool many = o.operands.size() > 1 || fs::is_directory(o.operands[0], ec);
  auto warm = [] {
    report::Analysis a;
    (void)analyse_image(machine::builtin_rom(), false, a);
  };
  in_order<Scanned>(
      many, find, warm, [&](std::size_t i) { return scan_one(candidates, i, o.json); },
      [&](std::size_t i, Scanned s) {
        if (bar) progress(i, candidates.size());
        if (!s.chip.empty()) hold_until = std::max(hold_until, candidates[i].group_end);
        if (held.empty() && i >= hold_until) return print(s);
        held.emplace_back(i, std::move(s));
        if (i >= hold_until) release();
      });
  if (!refused.empty()) return fail(refused);
  if (bar) std::fprintf(stderr, "\r%*s\r", 70, "");

  if (o.json) {
    const report::ScanSummary summary{images,  pairs,    with_table, with_user,
                                      skipped, by_class, by_class_id};
    std::fputs(report::scan_summary_line(summary).c_str(), io.out);
  } else {
    std::fprintf(io.out,
                 "\n%zu images (%zu of them even/odd pairs), %zu with a drive-type table, "
                 "%zu with a user-definable type; %zu files skipped\n",
                 images, pairs, with_table, with_user, skipped);
    for (const auto& [k, v] : by_class) std::fprintf(io.out, "  %-24s %zu\n", k.c_str(), v);
  }
  return std::fflush(io.out) == 0 ? 0 : 1;
}

}  // namespace gm::commands
