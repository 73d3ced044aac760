// geomatch scan: the report of every BIOS image under the given files and folders, in one
// process: a table (or one JSON object a line), the files that are no BIOS image with the
// reason, and a summary.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/commands.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/scan_workers.h"
#include "machine/rom.h"
#include "machine/rom_area.h"
#include "report/report.h"
#include "shell/run.h"

namespace gm::host {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kScanGroups = kScanOptions | kInfoOptions | kOperands;
constexpr const char* kScanUsage =
    "Usage: geomatch scan PATH... [--json]\n"
    "The report of every BIOS image under the files and folders given, one a line.\n"
    "Even/odd pairs are recognised by their names (even/odd, u27/u47, lo/hi,\n"
    "low/high, l/h as words of the name, the rest the same).\n";

// Names that say which chip of a pair a file is: the even token, then the odd one, each a
// whole word of the name (between the name's ends, '-', '_', '.' or blanks).
constexpr std::pair<std::string_view, std::string_view> kPairTokens[] = {
    {"even", "odd"}, {"u27", "u47"}, {"lo", "hi"}, {"low", "high"}, {"l", "h"}};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool word_at(const std::string& name, std::size_t at, std::size_t len) {
  auto edge = [&](std::size_t i) { return !std::isalnum(static_cast<unsigned char>(name[i])); };
  return (at == 0 || edge(at - 1)) && (at + len == name.size() || edge(at + len));
}

struct Candidate {
  std::vector<std::string> files;  // one image, or even then odd
};

// A file to scan: its path, the folder it is in (the start of the path) and its name there
// (the end of it).
struct ScanFile {
  std::string path;
  std::size_t folder_len = 0, name_at = 0;
  [[nodiscard]] std::string_view folder() const { return {path.data(), folder_len}; }
  [[nodiscard]] std::string_view name() const { return std::string_view(path).substr(name_at); }
};

bool is_regular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An entry of a folder: its name, and whether it is a folder to walk or a file to scan.
struct Entry {
  std::string name;
  bool folder = false;
};

// The entries read from dir, the folder whose paths start with prefix, that are folders or
// regular files, by symbolic links too, but no linked folders; in errno the error that ended
// the reading, if any.
std::vector<Entry> read_folder(DIR* dir, const std::string& prefix) {
  std::vector<Entry> entries;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {  // the entry itself, or what a link names
      std::string entry = prefix;
      entry += name;
      struct stat st {};
      if (type == DT_UNKNOWN && ::lstat(entry.c_str(), &st) == 0)
        type = S_ISDIR(st.st_mode)   ? DT_DIR
               : S_ISLNK(st.st_mode) ? DT_LNK
               : S_ISREG(st.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
      if (type == DT_LNK) type = is_regular(entry) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR || type == DT_REG) entries.push_back({std::string(name), type == DT_DIR});
    errno = 0;
  }
  return entries;
}

// Adds the regular files of folder (given as path) and of its subfolders, in the order of
// their paths' parts: within a folder by the bytes of the names, a subfolder's files where its
// name stands. Folders that may not be read are passed over. An error, or empty.
std::string walk(const std::string& path, std::vector<ScanFile>& found) {
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  std::vector<Entry> entries;
  {
    DIR* const dir = ::opendir(path.c_str());
    if (dir == nullptr) return errno == EACCES ? "" : std::strerror(errno);
    const std::unique_ptr<DIR, int (*)(DIR*)> closing(dir, ::closedir);
    entries = read_folder(dir, prefix);
    if (errno != 0 && errno != EACCES) return std::strerror(errno);
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  // The folder as a path names it: without separators at its end.
  std::size_t folder_len = path.size();
  while (folder_len > 1 && path[folder_len - 1] == '/') --folder_len;
  for (Entry& e : entries) {
    std::string entry = prefix;
    entry += e.name;
    if (!e.folder) {
      found.push_back({std::move(entry), folder_len, prefix.size()});
    } else if (std::string error = walk(entry, found); !error.empty()) {
      return error;
    }
  }
  return {};
}

// The files under one argument, sorted; folders are walked.
std::string collect(const std::string& arg, std::vector<ScanFile>& files) {
  std::error_code ec;
  const fs::file_status st = fs::status(arg, ec);
  if (ec || !fs::exists(st)) return arg + ": no such file or folder";
  if (!fs::is_directory(st)) {
    const fs::path p(arg);
    files.push_back(
        {arg, p.parent_path().native().size(), arg.size() - p.filename().native().size()});
    return {};
  }
  if (std::string e = walk(arg, files); !e.empty()) return arg + ": " + e;
  return {};
}

// Pairs the files whose names differ only in a pair token, within one folder; the rest are
// single images. The order is that of the files (a pair where its even file stands).
std::vector<Candidate> pair_up(std::vector<ScanFile> files) {
  // Each file by its folder and its name in lower case, the first of equal ones.
  std::vector<std::string> names(files.size());
  struct Key {
    std::string_view folder, name;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const {
      const std::hash<std::string_view> h;
      return h(k.folder) * 31 + h(k.name);
    }
  };
  std::unordered_map<Key, std::size_t, Hash> by_name;
  by_name.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    names[i] = lower(std::string(files[i].name()));
    by_name.emplace(Key{files[i].folder(), names[i]}, i);
  }
  std::vector<std::optional<std::size_t>> odd_of(files.size());
  std::vector<bool> is_odd(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (is_odd[i]) continue;
    const std::string& name = names[i];
    for (const auto& [e, o] : kPairTokens) {
      for (std::size_t at = name.find(e); !odd_of[i] && at != std::string::npos;
           at = name.find(e, at + 1)) {
        if (!word_at(name, at, e.size())) continue;
        std::string other = name;
        other.replace(at, e.size(), o);
        const auto hit = by_name.find(Key{files[i].folder(), other});
        if (hit != by_name.end() && hit->second != i && !is_odd[hit->second] &&
            !odd_of[hit->second]) {
          odd_of[i] = hit->second;
          is_odd[hit->second] = true;
        }
      }
      if (odd_of[i]) break;
    }
  }
  by_name.clear();  // its keys are views of the paths, which move into the candidates
  std::vector<Candidate> out;
  out.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (is_odd[i]) continue;
    Candidate& c = out.emplace_back();
    c.files.reserve(odd_of[i] ? 2 : 1);
    c.files.push_back(std::move(files[i].path));
    if (odd_of[i]) c.files.push_back(std::move(files[*odd_of[i]].path));
  }
  return out;
}

bool bios_size(std::size_t n) { return n >= 8 * 1024 && n <= 1024 * 1024 && (n & (n - 1)) == 0; }

// The reason a loaded image is no BIOS image, or empty.
std::string not_a_bios(const std::vector<uint8_t>& image) {
  if (!bios_size(image.size()))
    return "its size of " + std::to_string(image.size()) +
           " bytes is not a BIOS image's (a power of two from 8 KiB to 1 MiB)";
  const std::size_t mapped = std::min<std::size_t>(image.size(), machine::kSystemRomWindow);
  const uint8_t jump = image[image.size() - mapped + (mapped - 16)];
  if (jump != 0xEA && jump != 0xE9 && jump != 0xEB) return "no jump at the reset entry F000:FFF0";
  return {};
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

// One image's file, or a pair's as "even + odd" (the odd one by its name alone when the two
// share a folder).
std::string files_text(const std::vector<std::string>& files) {
  if (files.size() == 1) return files[0];
  const fs::path even(files[0]), odd(files[1]);
  return files[0] + " + " +
         (even.parent_path() == odd.parent_path() ? odd.filename().string() : files[1]);
}

// What the scan prints for one image or pair, and what its summary counts.
struct Scanned {
  std::string line;
  bool image = false;  // a BIOS image, analysed; otherwise skipped
  bool table = false, user_type = false;
  std::string machine_class;
  const char* class_id = "";
};

// The program's analysis of one BIOS image, on the calling thread's machine and program state,
// with the types of the table and the best types when full (for JSON); the reason it is none,
// or empty.
std::string analyse_image(std::vector<uint8_t> image, bool full, report::Analysis& a) {
  if (std::string reason = not_a_bios(image); !reason.empty()) return reason;
  HeadlessFrontEnd front;
  machine::PcConfig config;
  config.rom_area = std::make_shared<const machine::RomArea>(std::move(image));
  machine::EmulatedPc pc(std::move(config), front);
  machine::install(&pc);
  struct Uninstall {
    ~Uninstall() { machine::install(nullptr); }
  } uninstall;
  shell::reset_program_state();
  report::Request request;
  request.best = full;
  request.types = full;
  a = report::analyse(request).analysis;
  return a.probe.dated ? "" : "no BIOS date at F000:FFF5";
}

// One image or pair read, analysed and its line written, on one of the workers' threads.
Scanned scan_one(const Candidate& c, bool json) {
  Scanned s;
  report::Analysis a;
  std::string reason;
  try {
    machine::RomLoadResult r =
        c.files.size() == 2 ? machine::load_rom_pair(c.files[0], c.files[1])
                            : machine::load_rom(c.files[0], machine::RomArea::spare_buffer());
    reason = r.error.empty() ? analyse_image(std::move(r.image), json, a) : r.error;
  } catch (const std::exception& e) {
    reason = std::string("could not be read: ") + e.what();
  }
  if (!reason.empty()) {
    if (json) {
      s.line = report::scan_skipped_line(c.files, reason);
    } else {
      s.line = report::formatted("%-50s %s: %s\n", "skipped", files_text(c.files).c_str(),
                                 reason.c_str());
    }
    return s;
  }
  s.image = true;
  s.table = !a.table.null();
  s.user_type = a.custom.has_value();
  s.machine_class = class_of(a);
  s.class_id = report::class_id(a.probe);
  if (json) {
    report::Source source;
    source.machine = files_text(c.files);
    s.line = report::scan_image_line(c.files, a, source);
  } else {
    const std::string user = !a.at_class ? "-"
                             : a.custom  ? report::far_text(a.custom->where)
                                         : "none";
    s.line = report::formatted(
        "%-16s %-8s %-9s %5d %-9s %4d %s\n", s.machine_class.c_str(), a.probe.date,
        s.table ? report::far_text(a.table).c_str() : (a.at_class ? "none" : "-"), a.num_types,
        user.c_str(), a.real_types, files_text(c.files).c_str());
  }
  return s;
}

}  // namespace

int scan_command(std::span<const char* const> args, const HostIo& io) {
  auto fail = [&](const std::string& line) { return command_error(io, "scan", line); };
  ParsedOptions parsed;
  if (auto done = parse_command("scan", args, kScanGroups, kScanUsage, io, parsed)) return *done;
  const Options& o = parsed.options;
  if (o.operands.empty()) return fail("give the files or folders to scan (try --help)");
  // The workers start while the files are found, unless there is one image only; each first
  // analyses the built-in machine once, so that its first image finds its memory ready.
  std::error_code ec;
  std::vector<Candidate> candidates;  // before the workers: a late one may still read it as they go
  ScanWorkers<Scanned> workers(o.operands.size() > 1 || fs::is_directory(o.operands[0], ec), [] {
    report::Analysis a;
    (void)analyse_image(machine::builtin_rom(), false, a);
  });
  std::vector<ScanFile> files;
  for (const std::string& arg : o.operands)
    if (std::string e = collect(arg, files); !e.empty()) return fail(e);
  candidates = pair_up(std::move(files));

  const bool bar = isatty(STDERR_FILENO) != 0;
  std::size_t images = 0, pairs = 0, with_table = 0, with_user = 0, skipped = 0;
  std::map<std::string, std::size_t> by_class, by_class_id;
  if (!o.json)
    std::fprintf(io.out, "%-16s %-8s %-9s %5s %-9s %4s %s\n", "CLASS", "DATE", "TABLE", "TYPES",
                 "USER TYPE", "REAL", "IMAGE");
  // The images are read and analysed on the workers' threads; here they are printed in order.
  workers.start(candidates.size(), [&](std::size_t i) { return scan_one(candidates[i], o.json); });
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (bar) progress(i, candidates.size());
    const Scanned s = workers.next();
    std::fputs(s.line.c_str(), io.out);
    if (!s.image) {
      ++skipped;
      continue;
    }
    ++images;
    pairs += candidates[i].files.size() == 2;
    with_table += s.table;
    with_user += s.user_type;
    ++by_class[s.machine_class];
    ++by_class_id[s.class_id];
  }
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

}  // namespace gm::host
