// The ROM work of one image, each beside its floor: the time to read from memory as many bytes
// as the work reads (counted as the comments say).
#include "bench_support.h"
#include "biostable/biostable.h"
#include "catalogue/catalogue.h"
#include "report/report.h"
#include "shell/run.h"

namespace gm::bench {
namespace {

namespace bt = biostable;
namespace cat = catalogue;

constexpr std::size_t kSegment = 0x10000;

// The table search reads E000 and F000 up to the entry it stops at; a fallback reads both
// first; a search that finds nothing reads both twice.
std::size_t location_bytes() {
  const bt::TableSearch found = bt::locate_table();
  if (found == bt::TableSearch::not_found) return 4 * kSegment;
  const std::size_t at =
      (bt::state.start_type_ptr.seg == 0xF000 ? kSegment : 0) + bt::state.start_type_ptr.off + 16u;
  return found == bt::TableSearch::type1 ? at : 2 * kSegment + at;
}

void best_for_all_models() {
  const bt::TypeTable table = bt::read_type_table();  // as the report reads it: once for all
  int types = 0;
  for (int i = 0; i < cat::numdrives; ++i) {
    const cat::drive_rec& r = cat::drivetype[i];
    const cat::Decoded d = cat::decode(r);
    if (bt::type_rule(d) != bt::TypeRule::search) continue;
    types += bt::best_type(table, bt::drive_geometry(r, d.ide)).type;
  }
  benchmark::DoNotOptimize(types);
}

// Every model's search reads each type of the table (16 bytes a type), as kept.
std::size_t best_bytes() {
  return std::size_t{16} * static_cast<std::size_t>(bt::state.num_types) *
         static_cast<std::size_t>(cat::numdrives);
}

void add(const std::string& name, std::size_t floor_bytes,
         void (*work)(benchmark::State&, const Image&), const Image& img) {
  benchmark::RegisterBenchmark((name + "/" + img.name).c_str(),
                               [work, img](benchmark::State& s) { work(s, img); });
  benchmark::RegisterBenchmark((name + "/" + img.name + "/floor").c_str(),
                               [floor_bytes](benchmark::State& s) { read_floor(s, floor_bytes); });
}

void analysis(benchmark::State& s, const Image& img) {
  Bench b(img);
  for (auto _ : s) {
    shell::reset_program_state();
    benchmark::DoNotOptimize(report::analyse(report::Request{}).analysis.num_types);
  }
}

void location(benchmark::State& s, const Image& img) {
  Bench b(img);
  for (auto _ : s) benchmark::DoNotOptimize(bt::locate_table());
}

void user_type(benchmark::State& s, const Image& img) {
  Bench b(img);
  for (auto _ : s)
    benchmark::DoNotOptimize(bt::searchbios("custom", "user type", "user defined", "user-defined"));
}

void best_types(benchmark::State& s, const Image& img) {
  Bench b(img);
  bt::locate_table();
  bt::counttypes();
  for (auto _ : s) best_for_all_models();
}

const bool registered = [] {
  for (const Image& img : images()) {
    std::size_t location_read = 0, table_read = 0;
    {
      Bench b(img);
      location_read = location_bytes();
      bt::counttypes();
      table_read = best_bytes();
    }
    // The whole analysis: the table search, the user-type search over F000 (one read of it),
    // every model's search.
    add("analysis", location_read + kSegment + table_read, analysis, img);
    add("table-location", location_read, location, img);
    // The user-type search, found or not: one read of F000 (the bytes it looks at).
    add(img.name == "ibm5170" ? "user-type-not-found" : "user-type-found", kSegment, user_type,
        img);
    add("best-type-all-models", table_read, best_types, img);
  }
  return true;
}();

}  // namespace
}  // namespace gm::bench
