#include "commands/scan_pairs.h"

#include <cctype>
#include <functional>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "machine/rom.h"

namespace gm::commands {
namespace {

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

// What the rule for a system BIOS reads: F000:FFF0 to the end, 8 bytes of each chip.
constexpr std::size_t kResetBytes = 8;

// Whether even and odd, interleaved, look like a system BIOS: first by the bytes at the reset
// entry alone, which rules out nearly every pair at once, then by the whole mapped image.
bool make_a_bios(const Chip& even, const Chip& odd) {
  const std::span<const uint8_t> e(even.bytes), o(odd.bytes);
  return machine::not_a_system_bios(machine::interleave(e.last(kResetBytes), o.last(kResetBytes)))
             .empty() &&
         machine::not_a_system_bios(machine::interleave(e, o)).empty();
}

}  // namespace

std::vector<Candidate> pair_up(std::vector<ScanFile> files) {
  // Each file by its folder and its name in lower case, the first of equal ones.
  std::vector<std::string> names(files.size());
  std::unordered_map<Key, std::size_t, Hash> by_name;
  by_name.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].reason.empty()) continue;
    names[i] = lower(std::string(files[i].name()));
    by_name.emplace(Key{files[i].folder(), names[i]}, i);
  }
  std::vector<std::optional<std::size_t>> odd_of(files.size());
  std::vector<bool> is_odd(files.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (is_odd[i] || !files[i].reason.empty()) continue;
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
  // The last single file of each folder (as a candidate), and how many there are.
  std::vector<std::size_t> group_end(files.size()), group_size(files.size());
  {
    std::unordered_map<std::string_view, std::pair<std::size_t, std::size_t>> last;
    auto single = [&](std::size_t i) {
      return !is_odd[i] && !odd_of[i] && files[i].reason.empty();
    };
    std::size_t n = 0;  // the candidate of file i
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (single(i)) {
        auto& [end, size] = last[files[i].folder()];
        end = n;
        ++size;
      }
      n += !is_odd[i];
    }
    for (std::size_t i = 0; i < files.size(); ++i)
      if (single(i)) std::tie(group_end[i], group_size[i]) = last[files[i].folder()];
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
    c.reason = std::move(files[i].reason);
    c.folder_len = files[i].folder_len;
    c.one_of_several = group_size[i] > 1;
    c.group_end = group_end[i];
  }
  return out;
}

bool chip_size(std::size_t n) { return n >= 4 * 1024 && n <= 512 * 1024 && (n & (n - 1)) == 0; }

std::span<const uint8_t> mapped_chip(std::span<const uint8_t> chip) {
  return chip.last(std::min<std::size_t>(chip.size(), 64 * 1024));
}

std::vector<std::pair<std::size_t, std::size_t>> pair_by_content(const std::vector<Chip>& chips) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<bool> taken(chips.size(), false);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    for (std::size_t j = i + 1; !taken[i] && j < chips.size(); ++j) {
      if (taken[j] || chips[j].folder != chips[i].folder || chips[j].size != chips[i].size)
        continue;
      if (make_a_bios(chips[i], chips[j])) {
        pairs.emplace_back(i, j);
      } else if (make_a_bios(chips[j], chips[i])) {
        pairs.emplace_back(j, i);
      } else {
        continue;
      }
      taken[i] = taken[j] = true;
    }
  }
  return pairs;
}

}  // namespace gm::commands
