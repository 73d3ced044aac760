// The images a scan reports: single files, and BIOSes split over two chips, each chip a file of
// one folder. Pairs are found by the words of their names, and, for files that are no BIOS
// alone, by what the two give together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/scan_tree.h"

namespace gm::commands {

struct Candidate {
  std::vector<std::string> files;  // one image, or even then odd
  std::string reason;              // an entry that could not be walked: why
  std::size_t folder_len = 0;      // of the first file's path, its folder
  // A single file: whether its folder has other single files, and the last of them, up to
  // which a partner by content may come.
  bool one_of_several = false;
  std::size_t group_end = 0;
};

// Pairs the files whose names differ only in a pair token, within one folder; the rest are
// single images. The order is that of the files (a pair where its even file stands).
std::vector<Candidate> pair_up(std::vector<ScanFile> files);

// Whether a file of n bytes can be one chip of a BIOS split over two: a power of two from
// 4 KiB to 512 KiB.
bool chip_size(std::size_t n);
// What of one chip's bytes the machine maps when the two are interleaved (the last 128 KiB).
std::span<const uint8_t> mapped_chip(std::span<const uint8_t> chip);

// A single file that is no BIOS alone: its folder, its size and its bytes as mapped_chip gives
// them.
struct Chip {
  std::string_view folder;
  std::size_t size = 0;
  std::vector<uint8_t> bytes;
};
// Pairs of chips (indices into chips, even then odd) of one folder and one size that together,
// in that order, look like a system BIOS. Each chip is paired with the first after it that
// makes one with it, as even or as odd (as even first), and is paired once.
std::vector<std::pair<std::size_t, std::size_t>> pair_by_content(const std::vector<Chip>& chips);

}  // namespace gm::commands
