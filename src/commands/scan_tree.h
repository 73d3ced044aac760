// The files a scan finds under its arguments, and their bytes. The tree is walked folder by
// folder through open folders, so that a path longer than the system takes is walked too, and
// whatever goes wrong inside it (a folder that vanishes or may not be read) is an entry of its
// own with the reason, where its name stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gm::commands {

// A file to scan, or an entry of the tree that could not be walked (reason given): its path,
// the folder it is in (the start of the path) and its name there (the end of it).
struct ScanFile {
  std::string path;
  std::size_t folder_len = 0, name_at = 0;
  std::string reason;
  [[nodiscard]] std::string_view folder() const { return {path.data(), folder_len}; }
  [[nodiscard]] std::string_view name() const { return std::string_view(path).substr(name_at); }
};

// Adds the regular files under arg (arg itself, or a folder's files and its subfolders', in the
// order of their paths' parts: within a folder by the bytes of the names, a subfolder's files
// where its name stands; links to files are taken, linked folders are not entered). An error
// when arg is not there; what cannot be walked below it is added as an entry with its reason.
std::string collect(const std::string& arg, std::vector<ScanFile>& found);

// Reads the file at path whole into bytes (at most 1 MiB); empty, or why it cannot be read.
std::string read_scan_file(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace gm::commands
