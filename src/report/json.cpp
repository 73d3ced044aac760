// The report as JSON (its schema is in the README; kJsonVersion counts its changes), written
// member by member as it goes.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/catalogue.h"
#include "machine/cp437.h"
#include "report/disk.h"
#include "report/report.h"
#include "report/shared_memo.h"

namespace gm::report {

namespace bt = biostable;

namespace {

// Figures as the listings print them: whole sectors, megabytes to two decimals.
uint64_t whole(float sectors) {
  return static_cast<uint64_t>(std::llround(static_cast<double>(sectors)));
}
double hundredths(float megabytes) {
  return std::round(static_cast<double>(megabytes) * 100.0) / 100.0;
}

void where(JsonOut& out, std::string_view key, machine::FarPtr p) {
  char seg[8], off[8];
  std::snprintf(seg, sizeof seg, "%04X", unsigned{p.seg});
  std::snprintf(off, sizeof off, "%04X", unsigned{p.off});
  out.object(key).text("segment", seg).text("offset", off).end_object();
}

// ROM text as UTF-8, its bytes read as code page 437.
std::string rom_text(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) out += machine::cp437_utf8(static_cast<uint8_t>(*p));
  return out;
}

// The members of a geometry, into the object open in out.
void geometry_members(JsonOut& out, const bt::bios_type_rec& e) {
  out.number("cyls", unsigned{static_cast<uint16_t>(e.cyls)})
      .more_numbers({{"heads", e.heads},
                     {"wpc", e.wpc},
                     {"lzone", e.lzone},
                     {"spt", e.spt},
                     {"sectors", static_cast<int64_t>(whole(sectors(e)))}})
      .decimal("megabytes", hundredths(megabytes(e)));
}

// The members of a table entry.
void entry_members(JsonOut& out, int type, const bt::bios_type_rec& e) {
  out.number("type", type);
  geometry_members(out, e);
}

const char* rule_name(bt::TypeRule r) {
  switch (r) {
    case bt::TypeRule::scsi:
      return "scsi";
    case bt::TypeRule::xt_bus:
      return "xt-bus";
    case bt::TypeRule::search:
      break;
  }
  return "search";
}

const char* search_name(const Analysis& a) {
  if (!a.at_class) return "not-searched";
  switch (a.search) {
    case bt::TableSearch::type1:
      return "306/4/17";
    case bt::TableSearch::fallback:
      return "615/4/17";
    case bt::TableSearch::not_found:
      break;
  }
  return "not-found";
}

void system_members(JsonOut& out, const system::Probe& p) {
  out.object("system")
      .number("model", unsigned{p.model})
      .number("submodel", unsigned{p.submodel})
      .flag("configuration_table", !p.table.null())
      .text("class", rom_text(p.class_text + 1))
      .flag("at_class", p.at == 1)
      .flag("ps2", p.ps2 == 1);
  if (p.dated) {
    out.text("bios_date", rom_text(p.date));
  } else {
    out.null("bios_date");
  }
  out.flag("upgrade_advised", p.upgrade).text("class_id", class_id(p)).end_object();
}

// The table member's value.
std::string table_text(const Analysis& a) {
  JsonOut out(8 * 1024);
  out.object().text("search", search_name(a));
  if (a.table.null()) {
    out.null("type1");
  } else {
    where(out, "type1", a.table);
  }
  out.number("count", a.num_types).array("types");
  for (const ListedType& t : a.types) {
    out.object();
    entry_members(out, t.type, t.entry);
    out.flag("real", t.real);
    if (!t.real) out.text("refusal", t.refusal);
    out.end_object();
  }
  out.end_array().number("real_types", a.real_types).end_object();
  return std::string(out.str());
}

void table_members(JsonOut& out, const Analysis& a) {
  // All that the value is written from.
  struct Key {
    bool at_class;
    bt::TableSearch search;
    uint16_t seg, off;
    int count, real;
    std::vector<std::tuple<int, std::array<uint8_t, 16>, bool, std::string>> types;
    auto operator<=>(const Key&) const = default;
  };
  Key key{a.at_class, a.search, a.table.seg, a.table.off, a.num_types, a.real_types, {}};
  key.types.reserve(a.types.size());
  for (const ListedType& t : a.types)
    key.types.emplace_back(t.type, machine::encode_disk_entry(t.entry), t.real, t.refusal);
  static SharedMemo<Key, std::string> memo;
  out.shared("table", memo.get(key, [&] { return table_text(a); }));
}

void user_type_members(JsonOut& out, const Analysis& a) {
  out.object("user_type").flag("searched", a.at_class).flag("found", a.custom.has_value());
  if (a.custom) {
    out.text("word", a.custom->word).text("text", rom_text(a.custom->text));
    where(out, "at", a.custom->where);
  }
  out.end_object();
}

void cmos_members(JsonOut& out, const Analysis& a, const Source& source) {
  if (!a.cmos) {
    out.null("cmos");
    return;
  }
  out.object("cmos").text("file", source.cmos_file);
  if (source.cmos_size) {
    out.number("size", uint64_t{*source.cmos_size});
  } else {
    out.null("size");
  }
  if (source.cmos_checksum_ok) {
    out.flag("checksum_ok", *source.cmos_checksum_ok);
  } else {
    out.null("checksum_ok");
  }
  out.array("drives");
  for (int d = 0; d < 2; ++d) {
    out.object().number("drive", d);
    if (a.drives[d].type <= 0) {
      out.number("type", 0);
    } else {
      entry_members(out, a.drives[d].type, a.drives[d].entry);
    }
    out.end_object();
  }
  out.end_array().end_object();
}

// The members of an answer that come from the drive alone, as JSON text: those before its best
// type (model to rule, the object left open) and those after it (feature and the custom
// translation, the object closed).
struct DriveText {
  std::string head, tail;
};

DriveText drive_text(const Answer& r) {
  JsonOut head;
  head.object()
      .text("model", r.model)
      .text("brenmoor", r.brenmoor)
      .text("interface", r.interface)
      .number("cyls", r.cyls)
      .number("heads", r.heads)
      .number("spt", r.spt)
      .number("wpc", r.wpc)
      .number("sectors", whole(r.sectors))
      .text("rule", rule_name(r.rule));
  JsonOut tail;
  tail.object().text("feature", r.feature);
  if (r.custom) {
    tail.object("custom");
    geometry_members(tail, *r.custom);
    tail.end_object();
  } else {
    tail.null("custom");
  }
  tail.end_object();
  return {std::string(head.str()), std::string(tail.str().substr(1))};
}

// A catalogue row's drive text is the same in every report, with the custom translation or
// without it (the machine decides only the best type and whether the translation is given):
// each is written once in the process, by the first report that needs it, and shared by the
// threads of a scan.
const DriveText& row_text(const Answer& r) {
  static std::mutex writing;
  static std::atomic<bool> written[catalogue::max_drives][2];
  static DriveText rows[catalogue::max_drives][2];
  const auto i = static_cast<std::size_t>(r.row);
  const std::size_t custom = r.custom.has_value();
  if (!written[i][custom].load(std::memory_order_acquire)) {
    const std::lock_guard<std::mutex> lock(writing);
    if (!written[i][custom].load(std::memory_order_relaxed)) {
      rows[i][custom] = drive_text(r);
      written[i][custom].store(true, std::memory_order_release);
    }
  }
  return rows[i][custom];
}

// The list of answers, put together from the drives' texts and the JSON of their best types,
// each type that is some drive's best written once.
std::string best_text(const Analysis& a) {
  std::vector<std::string> best_json;
  JsonOut one;
  std::string list = "[";
  for (const Answer& r : a.answers) {
    if (list.size() > 1) list += ',';
    DriveText own;
    const DriveText& drive = r.row >= 0 ? row_text(r) : (own = drive_text(r));
    list += drive.head;
    list += ",\"best\":";
    if (r.type == 0) {
      list += "null";
    } else {
      const auto type = static_cast<std::size_t>(r.type);
      if (best_json.size() <= type) best_json.resize(type + 1);
      std::string& entry = best_json[type];
      if (entry.empty()) {
        one.clear().object();
        entry_members(one, r.type, r.entry);
        entry = one.end_object().str();
      }
      list += entry;
    }
    list += ',';
    list += drive.tail;
  }
  list += ']';
  return list;
}

void best_members(JsonOut& out, const Analysis& a) {
  // The list is the same for every analysis that shares it (the rows' own texts are the same in
  // every report); the memo's key keeps the list, so that no other takes its place.
  static SharedMemo<std::shared_ptr<const std::vector<Answer>>, std::string, 64> memo;
  out.shared("best", memo.get(a.answers.shared(), [&] { return best_text(a); }));
}

}  // namespace

void json(JsonOut& out, const Analysis& a, const Request& request, const Source& source) {
  out.object()
      .text("schema", "geomatch-report")
      .number("version", kJsonVersion)
      .text("machine", source.machine);
  system_members(out, a.probe);
  table_members(out, a);
  user_type_members(out, a);
  cmos_members(out, a, source);
  if (request.geometry_from.empty()) {
    out.null("drive_from");
  } else {
    out.text("drive_from", request.geometry_from);
  }
  best_members(out, a);
  disk_members(out, a, request);
  out.end_object();
}

std::string json(const Analysis& a, const Request& request, const Source& source) {
  JsonOut out;
  json(out, a, request, source);
  return out.text();
}

}  // namespace gm::report
