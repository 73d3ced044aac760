// The JSON of report follows the schema the README documents, on machines that exercise each
// of its branches (table found, fallback, absent, not searched; CMOS; a geometry).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cmos.h"
#include "machine/rom.h"
#include "report/report.h"
#include "report/vm_answer.h"
#include "support/files.h"
#include "support/harness.h"

namespace gm::report {
namespace {

using nlohmann::json;

// The schema between the README's markers <!-- NAME --> and <!-- end of NAME -->.
json readme_schema(const std::string& name = "report-schema") {
  // Read from the source tree, so the schema tested is the very one that readers of the README
  // see, with no second copy to keep in step.
  std::ifstream in(std::string(GM_SOURCE_DIR) + "/README.md");
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const std::string opening = "<!-- " + name + " -->\n```json\n";
  // The opening marker includes the code fence, so the text cut out below begins at the JSON
  // itself. The closing search likewise begins at the fence, which keeps the fence out of the
  // parsed text.
  const auto start = text.find(opening);
  const auto end = text.find("```\n<!-- end of " + name + " -->");
  // EXPECT and not ASSERT, because the fatal assertions of GoogleTest return without a value and
  // cannot be used in a function that returns one.
  EXPECT_NE(start, std::string::npos);
  EXPECT_NE(end, std::string::npos);
  const auto from = start + opening.size();
  return json::parse(text.substr(from, end - from));
}

// An "integer" must be stored as a whole number, while "number" takes floating-point values too.
// An unknown type name matches nothing, so a misspelt type in the README fails the test instead of
// passing unnoticed.
bool has_type(const json& v, const std::string& t) {
  if (t == "object") return v.is_object();
  if (t == "array") return v.is_array();
  if (t == "string") return v.is_string();
  if (t == "integer") return v.is_number_integer();
  if (t == "number") return v.is_number();
  if (t == "boolean") return v.is_boolean();
  if (t == "null") return v.is_null();
  return false;
}

// The part of JSON Schema the README's schema uses: type, const, enum, required, properties,
// items and local $ref. Failures name the path.
void validate(const json& v, const json& s, const json& root, const std::string& path) {
  // A list of types means any one of them will do; ["object", "null"], for instance, is how a
  // member that may be absent is described.
  if (s.contains("type")) {
    bool ok = false;
    if (s["type"].is_array()) {
      for (const auto& t : s["type"]) ok = ok || has_type(v, t.get<std::string>());
    } else {
      ok = has_type(v, s["type"].get<std::string>());
    }
    // A failed ASSERT returns from this call only. The caller goes on to the next member or
    // element, so one run can report several bad paths.
    ASSERT_TRUE(ok) << path << " is " << v.dump() << ", not of type " << s["type"].dump();
  }
  // A null that passed its type check has no members or elements to look at. Without this return,
  // a nullable object would fail at "required", since contains is false for each name on null.
  if (v.is_null()) return;
  if (s.contains("const")) {
    ASSERT_EQ(v, s["const"]) << path;
  }
  if (s.contains("enum")) {
    bool ok = false;
    for (const auto& e : s["enum"]) ok = ok || e == v;
    ASSERT_TRUE(ok) << path << " = " << v.dump() << " is none of " << s["enum"].dump();
  }
  // Only the last part of the reference counts: "#/definitions/drive" would be looked up as
  // "drive". The root is handed down unchanged through the recursion for this lookup, as s is by
  // then just a part of the schema.
  if (s.contains("$ref")) {
    const std::string ref = s["$ref"];
    const std::string name = ref.substr(ref.rfind('/') + 1);
    validate(v, root["definitions"][name], root, path);
  }
  if (s.contains("required")) {
    for (const auto& r : s["required"]) ASSERT_TRUE(v.contains(r)) << path << " lacks " << r;
  }
  // A property is checked only where the value has it; its absence is a matter for "required"
  // above. Members that the schema does not name are not looked at.
  if (s.contains("properties"))
    for (const auto& [k, sub] : s["properties"].items())
      if (v.contains(k)) validate(v[k], sub, root, path + "." + k);
  if (s.contains("items"))
    for (std::size_t i = 0; i < v.size(); ++i)
      validate(v[i], s["items"], root, path + "[" + std::to_string(i) + "]");
}

// geometry_from is set only together with a geometry, so the requests by model alone keep its
// default.
Request request(std::string model, std::optional<Geometry> g, bool cmos) {
  Request r;
  r.model = std::move(model);
  r.geometry = g;
  if (g) r.geometry_from = "the geometry";
  r.cmos = cmos;
  return r;
}

struct Case {
  const char* what;
  const char* rom;  // in the test ROM folder; nullptr: built-in
  Request request;
  // The expected table.search of the JSON. The value "not-found" also makes the test load another
  // system ROM, since that row names none in rom.
  const char* search;
};

TEST(ReportJson, FollowsTheReadmeSchema) {
  const json schema = readme_schema();
  const Case cases[] = {
      {"built-in, all models, CMOS", nullptr, request("", std::nullopt, true), "306/4/17"},
      {"built-in, a geometry", nullptr,
       request("", Geometry{615, 4, 17, 300, Interface::mfm}, false), "306/4/17"},
      {"615/4/17 fallback", "pred1plus.bin", request("1240a", std::nullopt, false), "615/4/17"},
      {"not an AT", "ibm5160-1982.bin", request("QX1240a", std::nullopt, false), "not-searched"},
      {"no table", nullptr, request("1240a", std::nullopt, false), "not-found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only this row is passed over, so the built-in rows still run where the real images are
    // absent.
    if (c.rom && test::test_roms_missing()) continue;
    machine::PcConfig config;
    if (c.rom) config.system_rom = test::read_bytes(test::test_rom(c.rom));
    // The row for a BIOS without a drive table uses the SeaBIOS image of the system's own package,
    // and is passed over where that is not installed.
    if (std::string(c.search) == "not-found") {
      if (!std::filesystem::exists("/usr/share/seabios/bios.bin")) continue;
      config.system_rom = test::read_bytes("/usr/share/seabios/bios.bin");
    }
    // The configuration reaches analyse only through this object, which must therefore be built
    // first: analyse itself is given a request and no machine.
    test::TestPc t("", std::move(config));
    const Result r = analyse(c.request);
    ASSERT_EQ(r.error, "");
    const Source source{"test machine", std::size_t{128}, true, "at.cmos"};
    const std::string text = report::json(r.analysis, c.request, source);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const auto v = nlohmann::json::parse(text);
    // The "$" stands for the whole document in the failure messages, which then read like
    // "$.best[0].model".
    validate(v, schema, schema, "$");
    EXPECT_EQ(v["table"]["search"], c.search);
    EXPECT_EQ(v["version"], kJsonVersion);
  }
}

// Each answer's JSON says what the analysis found for it, whichever machines were reported on
// before in the same process (the catalogue rows' texts are written once and shared): a BIOS
// with a user-definable type (custom translations given), one without, and the first again.
TEST(ReportJson, EveryAnswerAsAnalysedWhateverCameBefore) {
  if (test::test_roms_missing()) GTEST_SKIP() << "no real images";
  const std::vector<uint8_t> ibm_at =
      machine::load_rom_pair(test::test_rom("ibm5170-1984-even.bin"),
                             test::test_rom("ibm5170-1984-odd.bin"))
          .value();
  // The order is the point. The IBM AT in the middle would show custom translations left over from
  // the first machine, and the last run would show their loss after a machine without them.
  const std::vector<uint8_t>* const machines[] = {nullptr, &ibm_at, nullptr};  // nullptr: built-in
  for (const std::vector<uint8_t>* rom : machines) {
    machine::PcConfig config;
    if (rom) config.system_rom = *rom;
    test::TestPc t("", std::move(config));
    const Analysis a = analyse(Request{}).analysis;
    const auto v = nlohmann::json::parse(report::json(a, Request{}, Source{}));
    // ASSERT, because the loop indexes both lists with the same i.
    ASSERT_EQ(v["best"].size(), a.answers.size());
    for (std::size_t i = 0; i < a.answers.size(); ++i) {
      const Answer& ans = a.answers[i];
      const json& b = v["best"][i];
      SCOPED_TRACE(b.dump());
      EXPECT_EQ(b["model"], ans.model);
      EXPECT_EQ(b["brenmoor"], ans.brenmoor);
      EXPECT_EQ(b["interface"], std::string(ans.interface));
      EXPECT_EQ(b["feature"], std::string(ans.feature));
      EXPECT_EQ(b["cyls"], ans.cyls);
      // Type 0 is the analysis's way of saying that no type was found, and the JSON writes null
      // for it. Mapping null to 0 lets one comparison cover both.
      EXPECT_EQ(b["best"].is_null() ? 0 : b["best"]["type"].get<int>(), ans.type);
      EXPECT_EQ(b["custom"].is_null(), !ans.custom.has_value());
      if (ans.custom) {
        EXPECT_EQ(b["custom"]["cyls"], ans.custom->cyls);
      }
    }
  }
}

// The JSON of vm on answers of each kind: a BIOS read, with a disk of each choice, one it does
// not serve and one of no geometry; a VM whose BIOS files were not found.
TEST(VmJson, FollowsTheReadmeSchema) {
  // The answers are filled in by hand, so this test needs no ROM images and can put drives side by
  // side that one real VM would hardly have.
  const json schema = readme_schema("vm-schema");
  VmAnswer read;
  read.vm.config = "/vm/86box.cfg";
  read.vm.machine = "ibmat";
  read.vm.bios_files = {"/roms/U27.BIN", "/roms/U47.BIN"};
  read.vm.cmos = {"/vm/nvr/ibm5170_011084.nvr", 64, true, 64, "", 0xFF};
  read.analysed = true;
  read.search = biostable::TableSearch::type1;
  read.table = {0xF000, 0xE401};
  read.num_types = 50;
  read.cmos_drives[0] = CmosDrive{8, {}};
  read.cmos_drives[1] = CmosDrive{0, {}};
  // One drive for each outcome in the JSON: an exact type, the user type, a disk the BIOS does not
  // serve, and one refused for want of a geometry.
  VmDrive exact, user, scsi, unknown;
  exact.bios_drive = 0;
  exact.drive = {"hdd_01", {733, 5, 17}, 300, "/vm/c.img", vm::Controller::Mfm, "st506_at", ""};
  exact.exact = exact.best = 8;
  exact.choice = TypeChoice::exact;
  exact.installation = Installation{0, 8, std::nullopt};
  exact.notes = {"the image's partitions were made with 5 heads"};
  user.bios_drive = 1;
  user.drive.geometry = {1001, 15, 17};
  user.user = 47;
  user.choice = TypeChoice::user;
  // The type number here is 0, yet install_type is expected to be 47 below: for the user type the
  // number comes from the drive's user field.
  user.installation = Installation{1, 0, biostable::bios_type_rec{}};
  scsi.not_served = "a SCSI disk";
  unknown.bios_drive = 1;
  unknown.refusal = "the drive's geometry is not known";
  read.drives = {exact, user, scsi, unknown};
  read.done = {"New type installed: drive 0 type 8"};
  read.vm.warnings = {"an old name beside"};
  // Its analysed flag is never set, so "system" and the CMOS drive types must be null, while the
  // list of missing files is still given.
  VmAnswer not_read;
  not_read.vm.emulator = vm::Emulator::Mame;
  not_read.vm.missing = {"the BIOS of ibm5170: 6181028.u27 (looked in roms)"};
  not_read.vm.cmos = {"/mame/nvram/ibm5170/mb_rtc", 64, false, 0, "", 0};

  const auto v = nlohmann::json::parse(vm_json(read));
  validate(v, schema, schema, "$");
  EXPECT_EQ(v["version"], kVmJsonVersion);
  EXPECT_EQ(v["system"]["table"], "F000:E401");
  EXPECT_EQ(v["cmos"]["drive_types"][0]["type"], 8);
  EXPECT_EQ(v["drives"][0]["install"], "exact");
  EXPECT_EQ(v["drives"][0]["install_type"], 8);
  EXPECT_EQ(v["drives"][0]["notes"][0], "the image's partitions were made with 5 heads");
  EXPECT_EQ(v["drives"][1]["install"], "user");
  EXPECT_EQ(v["drives"][1]["install_type"], 47);
  EXPECT_EQ(v["drives"][2]["bios_drive"], nullptr);
  EXPECT_EQ(v["drives"][3]["install"], "none");
  EXPECT_EQ(v["drives"][3]["refusal"], "the drive's geometry is not known");
  const auto n = nlohmann::json::parse(vm_json(not_read));
  validate(n, schema, schema, "$");
  EXPECT_EQ(n["system"], nullptr);
  EXPECT_EQ(n["cmos"]["drive_types"], nullptr);
  EXPECT_EQ(n["missing"][0], "the BIOS of ibm5170: 6181028.u27 (looked in roms)");
}

}  // namespace
}  // namespace gm::report
