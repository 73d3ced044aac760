// geomatch scan: the report of every BIOS image under the given files and folders, in one
// process: a table (or one JSON object a line), the files that are no BIOS image with the
// reason, and a summary.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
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
using Json = nlohmann::ordered_json;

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

struct Skip {
  std::vector<std::string> files;
  std::string reason;
};

// The files under one argument, sorted; folders are walked.
std::string collect(const std::string& arg, std::vector<fs::path>& files) {
  std::error_code ec;
  const fs::file_status st = fs::status(arg, ec);
  if (ec || !fs::exists(st)) return arg + ": no such file or folder";
  if (!fs::is_directory(st)) {
    files.emplace_back(arg);
    return {};
  }
  std::vector<fs::path> found;
  for (fs::recursive_directory_iterator it(arg, fs::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) found.push_back(it->path());
  if (ec) return arg + ": " + ec.message();
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
  return {};
}

// Pairs the files whose names differ only in a pair token, within one folder; the rest are
// single images. The order is that of the files (a pair where its even file stands).
std::vector<Candidate> pair_up(const std::vector<fs::path>& files) {
  std::map<std::pair<std::string, std::string>, std::size_t> by_name;  // (folder, lower name)
  for (std::size_t i = 0; i < files.size(); ++i)
    by_name.emplace(std::pair{files[i].parent_path().string(), lower(files[i].filename().string())},
                    i);
  std::vector<std::optional<std::size_t>> odd_of(files.size());
  std::vector<bool> is_odd(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (is_odd[i]) continue;
    const std::string name = lower(files[i].filename().string());
    const std::string folder = files[i].parent_path().string();
    for (const auto& [e, o] : kPairTokens) {
      for (std::size_t at = name.find(e); !odd_of[i] && at != std::string::npos;
           at = name.find(e, at + 1)) {
        if (!word_at(name, at, e.size())) continue;
        std::string other = name;
        other.replace(at, e.size(), o);
        const auto hit = by_name.find({folder, other});
        if (hit != by_name.end() && hit->second != i && !is_odd[hit->second] &&
            !odd_of[hit->second]) {
          odd_of[i] = hit->second;
          is_odd[hit->second] = true;
        }
      }
      if (odd_of[i]) break;
    }
  }
  std::vector<Candidate> out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (is_odd[i]) continue;
    if (odd_of[i]) {
      out.push_back({{files[i].string(), files[*odd_of[i]].string()}});
    } else {
      out.push_back({{files[i].string()}});
    }
  }
  return out;
}

bool bios_size(std::size_t n) { return n >= 8 * 1024 && n <= 1024 * 1024 && (n & (n - 1)) == 0; }

// The reason a loaded image is no BIOS image, or empty.
std::string not_a_bios(const std::vector<uint8_t>& image) {
  if (!bios_size(image.size()))
    return "its size of " + std::to_string(image.size()) +
           " bytes is not a BIOS image's (a power of two from 8 KiB to 1 MiB)";
  const std::size_t mapped = std::min<std::size_t>(image.size(), 128 * 1024);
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

std::string where(machine::FarPtr p) {
  char s[16];
  std::snprintf(s, sizeof s, "%04X:%04X", unsigned{p.seg}, unsigned{p.off});
  return s;
}

// One image's file, or a pair's as "even + odd" (the odd one by its name alone when the two
// share a folder).
std::string files_text(const std::vector<std::string>& files) {
  if (files.size() == 1) return files[0];
  const fs::path even(files[0]), odd(files[1]);
  return files[0] + " + " +
         (even.parent_path() == odd.parent_path() ? odd.filename().string() : files[1]);
}

// A line formatted in full, however long the file names in it are.
__attribute__((format(printf, 1, 2))) std::string format(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

// What the scan prints for one image or pair, and what its summary counts.
struct Scanned {
  std::string line;
  bool image = false;  // a BIOS image, analysed; otherwise skipped
  bool table = false, user_type = false;
  std::string machine_class;
};

// The program's analysis of one BIOS image, on the calling thread's machine and program state;
// the reason it is none, or empty.
std::string analyse_image(std::vector<uint8_t> image, bool best, report::Analysis& a) {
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
  request.best = best;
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
      const Json line{{"schema", "geomatch-scan"},
                      {"version", report::kJsonVersion},
                      {"kind", "skipped"},
                      {"files", c.files},
                      {"reason", reason}};
      s.line = line.dump() + "\n";
    } else {
      s.line = format("%-50s %s: %s\n", "skipped", files_text(c.files).c_str(), reason.c_str());
    }
    return s;
  }
  s.image = true;
  s.table = !a.table.null();
  s.user_type = a.custom.has_value();
  s.machine_class = class_of(a);
  if (json) {
    report::Source source;
    source.machine = files_text(c.files);
    std::string head = Json{
        {"schema", "geomatch-scan"},
        {"version", report::kJsonVersion},
        {"kind", "image"},
        {"files", c.files}}.dump();
    head.pop_back();  // its closing brace: the report follows
    s.line = head + ",\"report\":" + report::json(a, report::Request{}, source) + "}\n";
  } else {
    const std::string user = !a.at_class ? "-" : a.custom ? where(a.custom->where) : "none";
    s.line = format("%-16s %-8s %-9s %5d %-9s %s\n", s.machine_class.c_str(), a.probe.date,
                    s.table ? where(a.table).c_str() : (a.at_class ? "none" : "-"), a.num_types,
                    user.c_str(), files_text(c.files).c_str());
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
  std::vector<fs::path> files;
  for (const std::string& arg : o.operands)
    if (std::string e = collect(arg, files); !e.empty()) return fail(e);
  const std::vector<Candidate> candidates = pair_up(files);

  const bool bar = isatty(STDERR_FILENO) != 0;
  std::size_t images = 0, pairs = 0, with_table = 0, with_user = 0, skipped = 0;
  std::map<std::string, std::size_t> by_class;
  if (!o.json)
    std::fprintf(io.out, "%-16s %-8s %-9s %5s %-9s %s\n", "CLASS", "DATE", "TABLE", "TYPES",
                 "USER TYPE", "IMAGE");
  // The images are read and analysed on the workers' threads; here they are printed in order.
  ScanWorkers<Scanned> workers(candidates.size(),
                               [&](std::size_t i) { return scan_one(candidates[i], o.json); });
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
  }
  if (bar) std::fprintf(stderr, "\r%*s\r", 70, "");

  if (o.json) {
    Json classes = Json::object();
    for (const auto& [k, v] : by_class) classes[k] = v;
    const Json line{{"schema", "geomatch-scan"},
                    {"version", report::kJsonVersion},
                    {"kind", "summary"},
                    {"images", images},
                    {"pairs", pairs},
                    {"with_table", with_table},
                    {"with_user_type", with_user},
                    {"by_class", classes},
                    {"skipped", skipped}};
    std::fprintf(io.out, "%s\n", line.dump().c_str());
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
