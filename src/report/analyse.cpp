// The analysis of one machine, by the functions the system check, the BIOS listing and the
// browser call.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "biostable/state.h"
#include "catalogue/catalogue.h"
#include "report/report.h"
#include "report/shared_memo.h"

namespace gm::report {

namespace bt = biostable;
namespace cat = catalogue;

namespace {

// A field of the browser without the blanks around it (the fields are static texts).
std::string_view trimmed(const char* field) {
  std::string_view s(field);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The answer for a drive of decoding d, by the table's best type where the rule searches.
Answer answer_drive(const bt::TypeTable& table, const cat::Decoded& d,
                    const bt::DriveGeometry& drive) {
  Answer a;
  a.interface = trimmed(cat::interface_field(d));
  a.feature = trimmed(cat::feature_field(d));
  a.cyls = drive.cyls;
  a.heads = drive.heads;
  a.spt = drive.spt;
  a.wpc = drive.wpc;
  a.sectors = drive.sectors;
  a.rule = bt::type_rule(d);
  if (a.rule == bt::TypeRule::search) {
    a.type = bt::best_type(table, drive).type;
    if (a.type != 0) a.entry = bt::read_type(bt::type_ptr(a.type));
  }
  return a;
}

// The record's custom translation as a table entry, where it has one (AT-bus rows).
std::optional<bt::bios_type_rec> translation(const cat::drive_rec& r, const cat::Decoded& d) {
  if (!d.ide || r.ccyls == 0 || r.cheads == 0 || r.cspt == 0) return std::nullopt;
  bt::bios_type_rec e;
  e.cyls = static_cast<int16_t>(r.ccyls);
  e.heads = r.cheads;
  e.wpc = r.cwpc;
  e.lzone = r.clzone;
  e.spt = r.cspt;
  return e;
}

// Each catalogue row's decoding: the rows are constant, so this is done once in the process,
// not again for every machine a scan analyses.
const cat::Decoded& decoded(int row) {
  static const std::vector<cat::Decoded> rows = [] {
    std::vector<cat::Decoded> v;
    v.reserve(static_cast<std::size_t>(cat::numdrives));
    for (int i = 0; i < cat::numdrives; ++i) v.push_back(cat::decode(cat::drivetype[i]));
    return v;
  }();
  return rows[static_cast<std::size_t>(row)];
}

Answer answer_model(const bt::TypeTable& table, int row, bool user_type) {
  const cat::drive_rec& r = cat::drivetype[row];
  const cat::Decoded& d = decoded(row);
  Answer a = answer_drive(table, d, bt::drive_geometry(r, d.ide));
  a.model = std::strcmp(r.model, "----") == 0 ? "" : r.model;
  a.brenmoor = r.oldmodel;
  if (user_type) a.custom = translation(r, d);
  a.row = row;
  return a;
}

// A drive known by its geometry, decoded as its interface.
Answer answer_geometry(const bt::TypeTable& table, const Geometry& g) {
  cat::Decoded d;
  switch (g.interface) {
    case Interface::at:
      d.ide = true;
      break;
    case Interface::mfm:
      d.mfm = true;
      break;
    case Interface::rll:
      d.rll = true;
      break;
    case Interface::esdi:
      d.esdi = true;
      break;
  }
  bt::DriveGeometry drive;
  drive.cyls = static_cast<uint16_t>(g.cyls);
  drive.heads = static_cast<uint8_t>(g.heads);
  drive.spt = static_cast<uint8_t>(g.spt);
  drive.wpc = static_cast<int16_t>(g.wpc);
  drive.at_bus = d.ide;
  drive.sectors = cat::total_sectors(drive.cyls, drive.heads, drive.spt);
  return answer_drive(table, d, drive);
}

// The answers for every catalogue row, in order. They follow from the table's types 1 to
// num_types (the entries, and which of them the BIOS's family refuses) and whether the BIOS
// offers a user type, nothing else: worked out once for each table a process meets.
std::shared_ptr<const std::vector<Answer>> all_rows(bool user_type) {
  struct Key {
    std::vector<std::array<uint8_t, machine::kDiskEntryBytes>> entries;
    std::array<uint8_t, 2> refused;
    bool user_type;
    auto operator<=>(const Key&) const = default;
  };
  Key key{{}, std::to_array(bt::bios_family().refused), user_type};
  key.entries.reserve(static_cast<std::size_t>(std::max(0, int{bt::state.num_types})));
  for (int n = 1; n <= bt::state.num_types; ++n)
    key.entries.push_back(machine::encode_disk_entry(bt::read_type(bt::type_ptr(n))));
  static SharedMemo<Key, std::vector<Answer>> memo;  // some 30 KB a table
  return memo.get(key, [&] {
    const bt::TypeTable table = bt::read_type_table();  // one table for all the drives
    std::vector<Answer> rows;
    rows.reserve(static_cast<std::size_t>(cat::numdrives));
    for (int i = 0; i < cat::numdrives; ++i) rows.push_back(answer_model(table, i, user_type));
    return rows;
  });
}

bool same_code(const std::string& wanted, const char* code) {
  std::string w = wanted;
  if (w.size() > 2 && (w[0] == 'Q' || w[0] == 'q') && (w[1] == 'X' || w[1] == 'x')) w.erase(0, 2);
  if (w.size() != std::strlen(code)) return false;
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(w[i])) !=
        std::tolower(static_cast<unsigned char>(code[i])))
      return false;
  return true;
}

}  // namespace

const char* class_id(const system::Probe& probe) {
  if (probe.ps2 == 1) return "ps2";
  if (probe.at == 1) return "at";
  // The probe names a model byte of no known class "Invalid Model code" or "Invalid Submodel".
  if (std::strncmp(probe.class_text, " Invalid", 8) == 0) return "unknown";
  return "xt";
}

float sectors(const bt::bios_type_rec& e) {
  return cat::total_sectors(static_cast<uint16_t>(e.cyls), e.heads, e.spt);
}

float megabytes(const bt::bios_type_rec& e) { return cat::megabytes(sectors(e)); }

void read_cmos_drives(CmosDrive (&drives)[2]) {
  system::read_types();
  const int16_t types[2] = {system::state.drivec, system::state.drived};
  for (int d = 0; d < 2; ++d)
    drives[d] = {types[d], types[d] > 0 ? system::installed_entry(d) : bt::bios_type_rec{}};
}

Result analyse(const Request& request) {
  Result out;
  Analysis& a = out.analysis;
  a.probe = system::probe();
  a.at_class = a.probe.at == 1;
  if (a.at_class) {
    a.search = bt::locate_table();
    bt::counttypes();
    a.table = bt::state.start_type_ptr;
    a.num_types = bt::state.num_types;
    bt::walk_listing([&](int n, const bt::bios_type_rec& e, bool) {
      if (!bt::plausible(e)) return true;
      std::string refusal = bt::type_refusal(n, e);
      a.real_types += refusal.empty();
      if (request.types) a.types.push_back({n, e, refusal.empty(), std::move(refusal)});
      return true;
    });
    a.custom = bt::find_custom_text();
  }
  a.cmos = request.cmos;
  if (a.cmos) read_cmos_drives(a.drives);

  if (!request.best) return out;
  if (request.geometry) {
    a.answers = std::vector<Answer>{answer_geometry(bt::read_type_table(), *request.geometry)};
  } else if (request.model.empty()) {
    a.answers = Answers(all_rows(a.custom.has_value()));
  } else {
    const bt::TypeTable table = bt::read_type_table();
    std::vector<Answer> named;
    for (int i = 0; i < cat::numdrives; ++i) {
      const cat::drive_rec& r = cat::drivetype[i];
      const char* code = std::strcmp(r.model, "----") == 0 ? r.oldmodel : r.model;
      if (same_code(request.model, code))
        named.push_back(answer_model(table, i, a.custom.has_value()));
    }
    a.answers = std::move(named);
    if (a.answers.empty())
      out.error = "--model " + request.model + ": no such model in the catalogue";
  }
  return out;
}

}  // namespace gm::report
