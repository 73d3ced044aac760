// The answers of the screens without the screens: one machine's class and BIOS date, its drive
// type table, the user-definable type, the drive types in CMOS and the best type for a drive,
// found by the same functions the screens call, as text for people or JSON for programs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "biostable/biostable.h"
#include "report/json_out.h"
#include "system/system.h"
#include "vm/config_lines.h"
#include "vm/disk_fit.h"

namespace gm::report {

// The version of the JSON that report and scan write; the README documents it.
inline constexpr int kJsonVersion = 1;

enum class Interface : uint8_t { at, mfm, rll, esdi };

// A drive the user names by its geometry (or a disk image's).
struct Geometry {
  unsigned cyls = 0, heads = 0, spt = 0;
  int wpc = -1;  // -1: none
  Interface interface = Interface::at;
};

// What the best type is wanted for: every catalogue model, the models of one code, or a drive.
struct Request {
  std::string model;                 // --model CODE ("QX" in front is optional); empty: not given
  std::optional<Geometry> geometry;  // --geometry, or the geometry of --disk-image
  std::string geometry_from;  // where the geometry came from, e.g. "disk image x.vhd (VHD footer)"
  // Of a disk image: what its first sector says of the geometry its partitions were made with
  // (none where no image was given), and the path of a raw one, which Bochs reads as it is.
  std::optional<vm::PartitionsRead> partitions;
  std::string raw_image;
  bool cmos = false;  // CMOS was given (--cmos): report its drive types
  bool best = true;   // find the best types (the table of a scan shows none)
  bool types = true;  // list the table's types (the table of a scan shows their count)
};

struct ListedType {
  int type = 0;
  biostable::bios_type_rec entry{};
  // A real type: one a drive could have and this BIOS accepts (biostable::type_refusal);
  // otherwise why not.
  bool real = false;
  std::string refusal;
};

struct CmosDrive {
  int type = 0;                      // 0: not attached
  biostable::bios_type_rec entry{};  // the parameter block the BIOS uses for it
};

struct Answer {
  int row = -1;                 // the catalogue row; -1 for a drive named by its geometry
  std::string model, brenmoor;  // empty for a drive named by its geometry
  std::string_view interface;   // as the browser names it: "AT-BUS", "MFM", ...
  std::string_view feature;     // the browser's feature text ("Novell Certified"), or empty
  unsigned cyls = 0, heads = 0, spt = 0;
  int wpc = -1;
  float sectors = 0;  // of the drive's physical geometry
  biostable::TypeRule rule = biostable::TypeRule::search;
  int type = 0;  // 0: no acceptable type (or none by the rule)
  biostable::bios_type_rec entry{};
  // The drive's custom translation, for the user-definable type: given where the BIOS offers
  // one and the catalogue has a translation for the drive.
  std::optional<biostable::bios_type_rec> custom;
};

// The answers of an analysis, read only. Shared: the answers for every catalogue row follow from
// the table alone, and all the machines of a process that have one table share one list.
class Answers {
 public:
  Answers() = default;
  Answers(std::vector<Answer> list)  // NOLINT: implicit
      : list_(std::make_shared<const std::vector<Answer>>(std::move(list))) {}
  explicit Answers(std::shared_ptr<const std::vector<Answer>> list) : list_(std::move(list)) {}

  [[nodiscard]] std::size_t size() const { return list_ ? list_->size() : 0; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  const Answer& operator[](std::size_t i) const { return (*list_)[i]; }
  const Answer& front() const { return list_->front(); }
  [[nodiscard]] const Answer* begin() const { return list_ ? list_->data() : nullptr; }
  [[nodiscard]] const Answer* end() const {
    return list_ ? list_->data() + list_->size() : nullptr;
  }
  // The list itself: the same object for every analysis that shares it.
  [[nodiscard]] const std::shared_ptr<const std::vector<Answer>>& shared() const { return list_; }

 private:
  std::shared_ptr<const std::vector<Answer>> list_;  // null: none
};

struct Analysis {
  system::Probe probe;
  bool at_class = false;  // the screens locate the table and search the ROM only on these
  biostable::TableSearch search = biostable::TableSearch::not_found;
  machine::FarPtr table;          // the entry of type 1
  int num_types = 0;              // as the walk counts them
  std::vector<ListedType> types;  // the entries the BIOS listing shows
  int real_types = 0;             // how many of them are real types (counted without types too)
  std::optional<biostable::CustomText> custom;
  bool cmos = false;
  CmosDrive drives[2];
  Answers answers;
};

// Runs the analysis on the current machine (program state must be as at load). Returns an
// error line instead when the request names no catalogue model.
struct Result {
  Analysis analysis;
  std::string error;
};
Result analyse(const Request& request);

// The drive types in the current machine's CMOS, with the geometry its BIOS gives them (the
// table located first).
void read_cmos_drives(CmosDrive (&drives)[2]);

// Facts the host knows about the machine, printed with the analysis.
struct Source {
  std::string machine;  // "built-in", or the ROM files as given
  std::optional<std::size_t> cmos_size;
  std::optional<bool> cmos_checksum_ok;
  std::string cmos_file;
};

// The disk of a request for one geometry in the emulators: the lines of their configurations
// and what each makes of the best type on it (where the answer is a type).
struct DiskView {
  vm::Geometry geometry;
  vm::ConfigLines configuration;
  int type = 0;                  // the best type, 0 for none
  std::vector<std::string> fit;  // vm::disk_fit_problems of the best type
};
std::optional<DiskView> disk_view(const Analysis& a, const Request& request);

// The report for people: sections with the columns of the listings.
std::string text(const Analysis& a, const Request& request, const Source& source);
// The report for programs: one JSON object, without a line end; or that object written as
// the next value of out.
std::string json(const Analysis& a, const Request& request, const Source& source);
void json(JsonOut& out, const Analysis& a, const Request& request, const Source& source);

// The JSON lines of scan, each with its line end: an image's, with its files and its report
// (of a Request{}); a skipped file's, with the reason; the summary's.
struct ScanSummary {
  std::size_t images = 0, pairs = 0, with_table = 0, with_user_type = 0, skipped = 0;
  std::map<std::string, std::size_t> by_class;     // by the system check's texts
  std::map<std::string, std::size_t> by_class_id;  // by class_id
};
// How a pair's files were found to be one BIOS ("name" or "content"); its even file is the
// first of files.
struct ScanPairing {
  const char* paired_by = "name";
};
// The image's line in pieces (what it shares with other reports held, not copied).
Pieces scan_image_line(const std::vector<std::string>& files, const Analysis& a,
                       const Source& source, const ScanPairing* pairing = nullptr);
std::string scan_skipped_line(const std::vector<std::string>& files, const std::string& reason);
std::string scan_summary_line(const ScanSummary& summary);

// The machine class as a stable name for programs: "at" (AT and XT-286), "ps2" (the PS/2
// models), "xt" (PC, XT, PCjr, PC-Convertible), "unknown" (a model byte of none of them).
const char* class_id(const system::Probe& probe);

// A place in memory as the listings write it: "F000:E401".
std::string far_text(machine::FarPtr p);

// Text formatted as printf does, whole however long it is (file names can be long).
__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...);

// Megabytes as the listings show them.
float megabytes(const biostable::bios_type_rec& e);
float sectors(const biostable::bios_type_rec& e);

}  // namespace gm::report
