// The JSON answers beside the text ones, each run as the user runs it: scan --json against the
// text scan of the same folders (copies of the built-in ROM, and copies of the real images),
// report --json against the text report.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"

namespace gm::bench {
namespace {

double ms_of(const std::vector<std::string>& argv) {
  const auto from = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(run_process(argv));
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The two commands taken in turn, ten times each a round, so that both meet the same load of a
// shared machine; the counters give the medians over the rounds of each round's medians and of
// its ratio, JSON time over text time.
void side_by_side(benchmark::State& s, const std::vector<std::string>& text,
                  const std::vector<std::string>& json) {
  std::vector<double> texts, jsons, ratios;
  for (auto _ : s) {
    std::vector<double> t, j;
    for (int i = 0; i < 10; ++i) {
      t.push_back(ms_of(text));
      j.push_back(ms_of(json));
    }
    texts.push_back(median(t));
    jsons.push_back(median(j));
    ratios.push_back(jsons.back() / texts.back());
  }
  s.counters["text_ms"] = median(texts);
  s.counters["json_ms"] = median(jsons);
  s.counters["json_per_text"] = median(ratios);
}

void scan_json(benchmark::State& s) {
  side_by_side(s, {GM_BINARY, "scan", scan_folder()}, {GM_BINARY, "scan", "--json", scan_folder()});
}
BENCHMARK(scan_json)
    ->Name("scan-500-images-json/side-by-side-with-text")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void scan_real_json(benchmark::State& s) {
  if (real_scan_folder().empty()) {
    s.SkipWithError("the real images are not there (GEOMATCH_TEST_ROMS)");
    return;
  }
  side_by_side(s, {GM_BINARY, "scan", real_scan_folder()},
               {GM_BINARY, "scan", "--json", real_scan_folder()});
}
BENCHMARK(scan_real_json)
    ->Name("scan-real-images-x50-json/side-by-side-with-text")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void report_json(benchmark::State& s) {
  side_by_side(s, {GM_BINARY, "report"}, {GM_BINARY, "report", "--json"});
}
BENCHMARK(report_json)
    ->Name("report-every-model-json/side-by-side-with-text")
    ->UseRealTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gm::bench
