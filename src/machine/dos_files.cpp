// DOS devices and files: the printer stream, text files in the program's folder, the error
// report, and the (absent) command processor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "machine/cp437.h"
#include "machine/emulated_pc.h"
#include "machine/fd.h"
#include "machine/pc_state.h"

namespace gm::machine {
namespace {

// Text mode: a line feed goes out as carriage return and line feed.
std::string to_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char ch : text) {
    if (ch == '\n') out.push_back('\r');
    out.push_back(ch);
  }
  return out;
}

}  // namespace

bool EmulatedPc::printer_write(std::string_view text) {
  State& s = *s_;
  if (!s.printer.valid()) {
    s.printer.reset(
        ::open(s.config.printer_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (!s.printer.valid()) {
      s.last_errno = errno;
      return false;
    }
  }
  if (Result<void> written = write_all(s.printer.get(), to_crlf(text)); !written) {
    s.last_errno = written.error().code;
    return false;
  }
  return true;
}

namespace {

// The name as the program typed it, without trailing blanks, in the files folder and in UTF-8;
// empty when it cannot name a file.
std::string file_path(const PcConfig& config, std::string_view name) {
  std::size_t end = name.find_last_not_of(' ');
  name = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  // The program's text is code page 437; the host's file names are UTF-8.
  std::string host_name;
  for (const char ch : name) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      host_name.push_back(ch);
    } else {
      host_name += cp437_utf8(b);
    }
  }
  return (std::filesystem::path(config.files_dir) / host_name).string();
}

}  // namespace

bool EmulatedPc::file_exists(std::string_view name) {
  std::string path = file_path(s_->config, name);
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

int EmulatedPc::file_create(std::string_view name) {
  State& s = *s_;
  const std::string path = file_path(s.config, name);
  if (path.empty()) {
    s.last_errno = ENOENT;
    return -1;
  }
  Result<WholeFile> opened = open_for_writing(path);
  if (!opened) {
    s.last_errno = opened.error().code;
    return -1;
  }
  OpenFile f;
  f.replacement = std::move(opened->replacement);
  f.device = std::move(opened->device);
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    if (!s.files[i].open()) {
      s.files[i] = std::move(f);
      return static_cast<int>(i);
    }
  }
  s.files.push_back(std::move(f));
  return static_cast<int>(s.files.size() - 1);
}

namespace {

OpenFile* open_file(std::vector<OpenFile>& files, int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= files.size()) return nullptr;
  OpenFile& f = files[static_cast<std::size_t>(handle)];
  return f.open() ? &f : nullptr;
}

}  // namespace

bool EmulatedPc::file_write(int handle, std::string_view text) {
  State& s = *s_;
  OpenFile* f = open_file(s.files, handle);
  if (f == nullptr) {
    s.last_errno = EBADF;
    return false;
  }
  const std::string data = to_crlf(text);
  Result<void> written =
      f->replacement ? f->replacement->write(data) : write_all(f->device.get(), data);
  if (written) return true;
  s.last_errno = written.error().code;
  f->failed = true;
  return false;
}

// Fails when closing fails or when any write to the file failed, so that a caller who only
// checks the close still learns that the file is incomplete; then a file that was there keeps
// its old contents.
bool EmulatedPc::file_close(int handle) {
  State& s = *s_;
  OpenFile* open = open_file(s.files, handle);
  if (open == nullptr) {
    s.last_errno = EBADF;
    return false;
  }
  OpenFile f = std::move(*open);
  *open = OpenFile{};
  if (f.device.valid()) {
    const Result<void> closed = f.device.close();
    if (!closed) s.last_errno = closed.error().code;
    return closed && !f.failed;
  }
  if (f.failed) return false;  // the replacement goes; the old file stays
  if (const Result<void> committed = f.replacement->commit(); !committed) {
    s.last_errno = committed.error().code;
    return false;
  }
  return true;
}

void EmulatedPc::report_error(std::string_view name) {
  std::string line(name);
  // The printer device is a host file here: the report names it, so that the user can tell
  // which --printer file failed.
  if (name == "PRN") line += " (" + s_->config.printer_path + ")";
  line += ": ";
  line += std::strerror(s_->last_errno);
  line += "\n";
  err_write(line);
}

// There is no command processor on this machine; nothing is run.
int EmulatedPc::run_command(std::string_view command) {
  (void)command;
  s_->last_errno = ENOENT;
  return -1;
}

}  // namespace gm::machine
