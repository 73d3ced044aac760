// The report as JSON (its schema is in the README; kJsonVersion counts its changes).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "machine/cp437.h"
#include "report/report.h"

namespace gm::report {

namespace bt = biostable;
using Json = nlohmann::ordered_json;

namespace {

std::string hex4(uint16_t v) {
  char s[8];
  std::snprintf(s, sizeof s, "%04X", unsigned{v});
  return s;
}

// Figures as the listings print them: whole sectors, megabytes to two decimals.
uint64_t whole(float sectors) {
  return static_cast<uint64_t>(std::llround(static_cast<double>(sectors)));
}
double hundredths(float megabytes) {
  return std::round(static_cast<double>(megabytes) * 100.0) / 100.0;
}

Json where(machine::FarPtr p) { return Json{{"segment", hex4(p.seg)}, {"offset", hex4(p.off)}}; }

// ROM text as UTF-8, its bytes read as code page 437.
std::string rom_text(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) out += machine::cp437_utf8(static_cast<uint8_t>(*p));
  return out;
}

Json entry(int type, const bt::bios_type_rec& e) {
  return Json{{"type", type},
              {"cyls", static_cast<uint16_t>(e.cyls)},
              {"heads", e.heads},
              {"wpc", e.wpc},
              {"lzone", e.lzone},
              {"spt", e.spt},
              {"sectors", whole(sectors(e))},
              {"megabytes", hundredths(megabytes(e))}};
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

}  // namespace

std::string json(const Analysis& a, const Request& request, const Source& source) {
  Json j;
  j["schema"] = "geomatch-report";
  j["version"] = kJsonVersion;
  j["machine"] = source.machine;
  Json sys{{"model", a.probe.model},
           {"submodel", a.probe.submodel},
           {"configuration_table", !a.probe.table.null()},
           {"class", rom_text(a.probe.class_text + 1)},
           {"at_class", a.probe.at == 1},
           {"ps2", a.probe.ps2 == 1},
           {"bios_date", a.probe.dated ? Json(rom_text(a.probe.date)) : Json(nullptr)},
           {"upgrade_advised", a.probe.upgrade}};
  j["system"] = sys;

  Json table{{"search", search_name(a)}};
  table["type1"] = a.table.null() ? Json(nullptr) : where(a.table);
  table["count"] = a.num_types;
  Json types = Json::array();
  for (const ListedType& t : a.types) types.push_back(entry(t.type, t.entry));
  table["types"] = types;
  j["table"] = table;

  if (!a.at_class) {
    j["user_type"] = Json{{"searched", false}, {"found", false}};
  } else if (!a.custom) {
    j["user_type"] = Json{{"searched", true}, {"found", false}};
  } else {
    Json u{{"searched", true},
           {"found", true},
           {"word", a.custom->word},
           {"text", rom_text(a.custom->text)}};
    u["at"] = where(a.custom->where);
    j["user_type"] = u;
  }

  if (a.cmos) {
    Json c{{"file", source.cmos_file}};
    c["size"] = source.cmos_size ? Json(*source.cmos_size) : Json(nullptr);
    c["checksum_ok"] = source.cmos_checksum_ok ? Json(*source.cmos_checksum_ok) : Json(nullptr);
    Json drives = Json::array();
    for (int d = 0; d < 2; ++d) {
      Json drive{{"drive", d}};
      if (a.drives[d].type <= 0) {
        drive["type"] = 0;
      } else {
        drive.update(entry(a.drives[d].type, a.drives[d].entry));
      }
      drives.push_back(drive);
    }
    c["drives"] = drives;
    j["cmos"] = c;
  } else {
    j["cmos"] = nullptr;
  }

  j["drive_from"] = request.geometry_from.empty() ? Json(nullptr) : Json(request.geometry_from);
  Json best = Json::array();
  for (const Answer& r : a.answers) {
    Json b{{"model", r.model},
           {"brenmoor", r.brenmoor},
           {"interface", r.interface},
           {"cyls", r.cyls},
           {"heads", r.heads},
           {"spt", r.spt},
           {"wpc", r.wpc},
           {"sectors", whole(r.sectors)},
           {"rule", rule_name(r.rule)}};
    b["best"] = r.type == 0 ? Json(nullptr) : entry(r.type, r.entry);
    best.push_back(b);
  }
  j["best"] = best;
  return j.dump();
}

}  // namespace gm::report
