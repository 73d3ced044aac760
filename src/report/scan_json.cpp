// The JSON lines of scan: one object a line for each image, each skipped file and the summary,
// with the same version as the report.
#include "report/report.h"

namespace gm::report {
namespace {

// The start of a line, its object left open.
JsonOut& line_head(JsonOut& line, const char* kind, const std::vector<std::string>& files) {
  return line.object()
      .text("schema", "geomatch-scan")
      .number("version", kJsonVersion)
      .text("kind", kind)
      .texts("files", files);
}

std::string line_text(const JsonOut& line) {
  std::string out;
  out.reserve(line.str().size() + 1);
  out = line.str();
  out += '\n';
  return out;
}

void counts(JsonOut& line, std::string_view key, const std::map<std::string, std::size_t>& by) {
  line.object(key);
  for (const auto& [k, v] : by) line.number(k, uint64_t{v});
  line.end_object();
}

}  // namespace

Pieces scan_image_line(const std::vector<std::string>& files, const Analysis& a,
                       const Source& source, const ScanPairing* pairing) {
  JsonOut line(4096);
  line_head(line, "image", files);
  if (pairing) line.text("even", files[0]).text("paired_by", pairing->paired_by);
  line.name("report");
  json(line, a, Request{}, source);
  return std::move(line.end_object().raw("\n")).take();
}

std::string scan_skipped_line(const std::vector<std::string>& files, const std::string& reason) {
  JsonOut line;
  return line_text(line_head(line, "skipped", files).text("reason", reason).end_object());
}

std::string scan_summary_line(const ScanSummary& s) {
  JsonOut line;
  line.object()
      .text("schema", "geomatch-scan")
      .number("version", kJsonVersion)
      .text("kind", "summary")
      .number("images", uint64_t{s.images})
      .number("pairs", uint64_t{s.pairs})
      .number("with_table", uint64_t{s.with_table})
      .number("with_user_type", uint64_t{s.with_user_type});
  counts(line, "by_class", s.by_class);
  line.number("skipped", uint64_t{s.skipped});
  counts(line, "by_class_id", s.by_class_id);
  return line_text(line.end_object());
}

}  // namespace gm::report
