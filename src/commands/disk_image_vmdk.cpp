// VMDK: the geometry is in the descriptor, a text of lines key = "value" (ddb.geometry.cylinders,
// .heads and .sectors) and of extents, ACCESS SECTORS TYPE "FILE" [OFFSET]. A monolithic
// sparse file ("KDMV", then little-endian fields: the version at 4, the capacity in sectors at
// 12, the descriptor's sector and length in sectors at 28 and 36, the first grain's sector at
// 64) embeds its descriptor; otherwise the descriptor is a file of its own, found as a text
// whose first line that is not a comment is version=1, 2 or 3, and its extents are files
// beside it (or named by an absolute path).
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/disk_image_formats.h"
#include "machine/fd.h"
#include "machine/printable.h"

namespace gm::commands::disk_formats {
namespace {

constexpr uint64_t kDescriptorMax = 1 << 20;  // read at most this much of a descriptor
constexpr uint64_t kProbe = 2048;             // bytes that show a descriptor file
constexpr uint64_t kSectorsMax = 1ULL << 48;  // more sectors than any disk has

constexpr const char* kHeader = "VMDK header";
constexpr const char* kDescriptor = "VMDK descriptor";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// A whole field of decimal digits, below kSectorsMax.
bool decimal(std::string_view s, uint64_t& value) {
  if (s.empty() || s.size() > 15) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value < kSectorsMax;
}

// A descriptor file starts with comment lines, blank lines, then version=N (N 1 to 3).
bool looks_like_descriptor(std::string_view text) {
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    if (line.empty() || line[0] == '#' || trim(line).empty()) {
      if (eol == std::string_view::npos) return false;
      text.remove_prefix(eol + 1);
      continue;
    }
    const std::string_view l = line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    return eol != std::string_view::npos &&
           (l == "version=1" || l == "version=2" || l == "version=3");
  }
  return false;
}

struct Extent {
  std::string_view type, name;
  uint64_t sectors = 0, offset = 0;
};

struct Descriptor {
  uint64_t cyls = 0, heads = 0, spt = 0;
  bool has_cyls = false, has_heads = false, has_spt = false;
  std::vector<Extent> extents;
  std::string fault;  // a line that cannot be read
};

// One extent line: ACCESS SECTORS TYPE "FILE" [OFFSET], false when it is not one.
bool parse_extent(std::string_view line, Extent& e) {
  auto word = [&line]() {
    line = trim(line);
    const std::size_t n = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view w = line.substr(0, n);
    line.remove_prefix(n);
    return w;
  };
  word();  // the access
  if (!decimal(word(), e.sectors) || e.sectors == 0) return false;
  e.type = word();
  line = trim(line);
  if (e.type == "ZERO" && line.empty()) return true;  // zeros need no file
  if (line.size() < 2 || line[0] != '"') return false;
  const std::size_t close = line.find('"', 1);
  if (close == std::string_view::npos || close == 1) return false;
  e.name = line.substr(1, close - 1);
  line.remove_prefix(close + 1);
  line = trim(line);
  return line.empty() || decimal(line, e.offset);
}

Descriptor parse(std::string_view text) {
  Descriptor d;
  int number = 0;
  while (!text.empty() && d.fault.empty()) {
    const std::size_t eol = text.find('\n');
    const std::string_view line = trim(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    ++number;
    if (line.empty() || line[0] == '#') continue;
    const std::string_view first = line.substr(0, line.find_first_of(" \t"));
    if (first == "RW" || first == "RDONLY" || first == "NOACCESS") {
      Extent e;
      if (!parse_extent(line, e))
        d.fault = "line " + std::to_string(number) +
                  " is no extent of the form ACCESS SECTORS TYPE \"FILE\" [OFFSET]";
      d.extents.push_back(e);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    struct Field {
      std::string_view key;
      uint64_t* value;
      bool* given;
    };
    for (const Field& f : {Field{"ddb.geometry.cylinders", &d.cyls, &d.has_cyls},
                           Field{"ddb.geometry.heads", &d.heads, &d.has_heads},
                           Field{"ddb.geometry.sectors", &d.spt, &d.has_spt}}) {
      if (key != f.key) continue;
      if (!decimal(value, *f.value))
        d.fault = std::string(f.key) + " on line " + std::to_string(number) + " is not a number";
      *f.given = true;
    }
  }
  return d;
}

std::string quoted(std::string_view name) {
  std::string q(1, '"');
  return q.append(machine::printable(name)).append(1, '"');
}

// What is wrong with one extent of a descriptor file in folder dir; empty when nothing is.
std::string extent_fault(const std::string& dir, const Extent& e) {
  if (e.type == "ZERO") return {};
  const std::string path = e.name[0] == '/' ? std::string(e.name) : dir + std::string(e.name);
  const machine::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
    return "extent " + quoted(e.name) + ": " + std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "extent " + quoted(e.name) + ": not a regular file";
  const uint64_t sectors = static_cast<uint64_t>(st.st_size) / kSector;
  if (e.type == "FLAT" || e.type == "VMFS") {
    if (e.offset > sectors || e.sectors > sectors - e.offset)
      return "truncated: extent " + quoted(e.name) + " holds " + std::to_string(sectors) +
             " sectors, the descriptor takes " + std::to_string(e.sectors) + " from sector " +
             std::to_string(e.offset);
  } else if (e.type == "SPARSE" || e.type == "VMFSSPARSE") {
    std::vector<uint8_t> h;
    const bool header = read_at(fd.get(), 0, h, 20);
    if (!header || (std::memcmp(h.data(), "KDMV", 4) != 0 && std::memcmp(h.data(), "COWD", 4) != 0))
      return "extent " + quoted(e.name) + " is no sparse VMDK extent";
    if (std::memcmp(h.data(), "KDMV", 4) == 0 && le(&h[12], 8) < e.sectors)
      return "extent " + quoted(e.name) + " holds " + std::to_string(le(&h[12], 8)) +
             " sectors, the descriptor takes " + std::to_string(e.sectors);
  }
  return {};
}

// The geometry of a descriptor, checked against capacity sectors; with follow, its extents
// are checked as files of folder dir and give the capacity.
Found geometry(const ImageFile& f, std::string_view text, uint64_t capacity, bool follow) {
  const std::size_t nul = text.find('\0');
  const Descriptor d = parse(text.substr(0, nul));
  if (!d.fault.empty()) return refuse(kDescriptor, d.fault);
  if (follow) {
    if (d.extents.empty()) return refuse(kDescriptor, "it names no extent");
    const std::size_t slash = f.path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : f.path.substr(0, slash + 1);
    capacity = 0;
    for (const Extent& e : d.extents) {
      const std::string fault = extent_fault(dir, e);
      if (!fault.empty()) return refuse(kDescriptor, fault);
      capacity = std::min(capacity + e.sectors, kSectorsMax);
    }
  }
  for (const auto& [given, key] :
       {std::pair{d.has_cyls, "cylinders"}, std::pair{d.has_heads, "heads"},
        std::pair{d.has_spt, "sectors"}})
    if (!given) return refuse(kDescriptor, std::string("it gives no ddb.geometry.") + key);
  return checked(kDescriptor, d.cyls, d.heads, d.spt, std::min(capacity, kSectorsMax) * kSector);
}

std::string text_at(const ImageFile& f, uint64_t offset, uint64_t len) {
  std::vector<uint8_t> bytes;
  read_at(f.fd, offset, bytes, static_cast<std::size_t>(len));
  return {bytes.begin(), bytes.end()};
}

Found sparse(const ImageFile& f) {
  const std::vector<uint8_t>& h = f.head;
  if (h.size() < kSector)
    return refuse(kHeader, "truncated: the file holds " + std::to_string(f.size) +
                               " bytes, less than its header");
  const uint64_t version = le(&h[4], 4), capacity = le(&h[12], 8);
  const uint64_t at = le(&h[28], 8), len = le(&h[36], 8), grains = le(&h[64], 8);
  const uint64_t sectors = f.size / kSector;
  if (version < 1 || version > 3)
    return refuse(kHeader, "version " + std::to_string(version) + ": only 1 to 3 are read");
  if (at == 0) return refuse(kHeader, "it embeds no descriptor, and so no geometry");
  if (at > sectors || len > sectors - at)
    return refuse(kHeader, "truncated: its descriptor (sector " + std::to_string(at) + ", " +
                               std::to_string(len) + " sectors) runs past the end of the file");
  if (grains > sectors)
    return refuse(kHeader, "truncated: its data starts at sector " + std::to_string(grains) +
                               ", the file holds " + std::to_string(sectors));
  const std::string text = text_at(f, at * kSector, std::min(len * kSector, kDescriptorMax));
  // A sparse file without a capacity of its own is a descriptor whose extents hold the data.
  return geometry(f, text, capacity, capacity == 0);
}

}  // namespace

Found vmdk(const ImageFile& f) {
  const std::vector<uint8_t>& h = f.head;
  if (h.size() >= 4 && std::memcmp(h.data(), "KDMV", 4) == 0) return sparse(f);
  if (h.size() >= 4 && std::memcmp(h.data(), "COWD", 4) == 0)
    return refuse(kHeader,
                  "a VMware 3 sparse disk (COWD): only version 4 disks and descriptors "
                  "are read");
  const std::string probe = text_at(f, 0, std::min(f.size, kProbe));
  if (!looks_like_descriptor(probe)) return {};
  return geometry(f, text_at(f, 0, std::min(f.size, kDescriptorMax)), 0, true);
}

}  // namespace gm::commands::disk_formats
