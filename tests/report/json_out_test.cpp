// The JSON writer takes texts of any bytes: valid UTF-8 as it is, anything else as ISO 8859-1
// with a member that says so, and the result always parses as JSON.
#include "report/json_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gm::report {
namespace {

// The bytes back from a text written as ISO 8859-1: each character's code point is a byte.
std::string latin1_bytes(const std::string& utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      bytes += utf8[i];
    } else {
      bytes +=
          static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    }
  }
  return bytes;
}

TEST(JsonOut, TextsOfAnyBytesAreValidJsonAndComeBackWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ASCII", "ami-286.bin", true},
      {"UTF-8 of two, three and four bytes", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xbe",
       true},
      {"a byte FF", "bad\xff.bin", false},
      {"a lone continuation byte", "a\x80z", false},
      {"an overlong slash", "\xc0\xaf", false},
      {"an overlong three-byte form", "\xe0\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"cut short", "x\xe2\x82", false},
      {"code page 437 text", "C:\\GEOMATCH\\\x8e\x99\x9a", false},
      {"controls and quotes", std::string("\x1b[31m\"\\\x01\x00z", 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(valid_utf8(c.bytes), c.utf8);
    const std::vector<std::string> files{"even.bin", c.bytes};
    JsonOut out;
    out.object().text("name", c.bytes).texts("files", files).end_object();
    const auto j = nlohmann::json::parse(out.str());  // throws on invalid JSON or UTF-8
    const std::string name = j["name"];
    if (c.utf8) {
      EXPECT_EQ(name, c.bytes);
      EXPECT_FALSE(j.contains("name_latin1"));
      EXPECT_FALSE(j.contains("files_latin1"));
    } else {
      EXPECT_EQ(latin1_bytes(name), c.bytes);
      EXPECT_EQ(j["name_latin1"], true);
      EXPECT_EQ(j["files_latin1"], nlohmann::json::parse("[false, true]"));
      EXPECT_EQ(latin1_bytes(j["files"][1]), c.bytes);
    }
  }
}

// Whole numbers written at once are the text the Writer gives member by member, at the ends of
// their range too, and members written after them are parted from them as from any other.
TEST(JsonOut, NumbersWrittenAtOnceAreTheMembersOneByOne) {
  constexpr int64_t kLow = std::numeric_limits<int64_t>::min();
  constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
  const int64_t values[][3] = {{0, 1, -1}, {kLow, kHigh, 9}, {65535, -32768, 1000000007}};
  for (const auto& v : values) {
    SCOPED_TRACE(v[0]);
    JsonOut one_by_one, at_once;
    one_by_one.object()
        .text("first", "x")
        .number("a", v[0])
        .number("b", v[1])
        .number("long key", v[2]);
    at_once.object()
        .text("first", "x")
        .more_numbers({{"a", v[0]}, {"b", v[1]}, {"long key", v[2]}});
    for (JsonOut* out : {&one_by_one, &at_once}) out->flag("after", true).end_object();
    EXPECT_EQ(at_once.str(), one_by_one.str());
    const auto j = nlohmann::json::parse(at_once.str());
    EXPECT_EQ(j["b"].get<int64_t>(), v[1]);
  }
}

// A shared value is held, not copied, and the text in pieces is the same JSON as the text whole
// and as the value written in its place, with members before and after it, first or last.
TEST(JsonOut, ASharedValueIsHeldAndTheTextIsTheSameJson) {
  const auto table = std::make_shared<const std::string>(R"({"count":2,"types":[1,2]})");
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first);
    JsonOut in_pieces, in_place;
    for (JsonOut* out : {&in_pieces, &in_place})
      if (!first) out->object().text("machine", "ami-286.bin");
    if (first) {
      in_pieces.object();
      in_place.object();
    }
    in_pieces.shared("table", table).flag("after", true).end_object();
    in_place.raw_member("table").raw(*table).flag("after", true).end_object();

    EXPECT_EQ(in_pieces.text(), in_place.str());
    const Pieces pieces = std::move(in_pieces).take();
    std::string joined;
    for (const auto& p : pieces) joined += *p;
    EXPECT_EQ(joined, in_place.str());
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), table), 1) << "held, not copied";
    EXPECT_EQ(nlohmann::json::parse(joined)["table"]["count"], 2);
  }
}

}  // namespace
}  // namespace gm::report
