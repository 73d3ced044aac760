/*
 * Appends JSON to one buffer through RapidJSON's Writer, and keeps values shared with other texts
 * out of that buffer as pieces held by pointer. When a shared value comes, what the buffer holds
 * is first cut off as a piece, so the pieces followed by the buffer are the JSON in order. Each
 * text is checked before it is written, and the result of that check decides whether a _latin1
 * member follows.
 */
#include "report/json_out.h"

#include <rapidjson/internal/itoa.h>

#include <algorithm>
#include <string>

namespace gm::report {

bool valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // The second byte's range depends on the lead: it rules out overlong forms, surrogates and
    // code points above U+10FFFF.
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length is tested first, so that p[1] is read only when the whole sequence lies within
    // text: E2 82 at the end is two bytes of three and is refused.
    if (static_cast<std::size_t>(end - p) < n || p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < n; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += n;
  }
  return true;
}

bool JsonOut::string(std::string_view text) {
  if (valid_utf8(text)) {
    writer_.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return true;
  }
  std::string latin1;
  latin1.reserve(text.size() * 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      latin1 += c;
    } else {
      // Two bytes for each byte from 80 up: E9 becomes C3 A9.
      latin1 += static_cast<char>(0xC0 | (b >> 6));
      latin1 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  writer_.String(latin1.data(), static_cast<rapidjson::SizeType>(latin1.size()));
  return false;
}

JsonOut& JsonOut::more_numbers(
    std::initializer_list<std::pair<std::string_view, int64_t>> members) {
  constexpr std::size_t kDigits = 20;  // a sign and 19 digits
  for (const auto& [key, value] : members) {
    // The 4 are the comma, two quotes and colon. For "heads" and 16, 29 bytes are pushed, 11
    // written and 18 given back by Pop. The Writer does not count these members, but its count
    // stays above zero, so the next key still gets its comma.
    const std::size_t room = key.size() + 4 + kDigits;
    char* const start = buffer_.Push(room);
    char* p = start;
    *p++ = ',';
    *p++ = '"';
    p = std::copy(key.begin(), key.end(), p);
    *p++ = '"';
    *p++ = ':';
    p = rapidjson::internal::i64toa(value, p);
    buffer_.Pop(room - static_cast<std::size_t>(p - start));
  }
  return *this;
}

JsonOut& JsonOut::shared(std::string_view key, std::shared_ptr<const std::string> json) {
  raw_member(key);
  // The key must be in the buffer before the cut, so that its piece comes directly before the
  // shared value.
  cut();
  pieces_.push_back(std::move(json));
  return *this;
}

void JsonOut::cut() {
  if (buffer_.GetSize() == 0) return;
  pieces_.push_back(std::make_shared<const std::string>(buffer_.GetString(), buffer_.GetSize()));
  // Only the bytes go: the Writer keeps its open objects and counts, and carries on as if nothing
  // had been cut.
  buffer_.Clear();
}

std::string JsonOut::text() const {
  std::size_t size = buffer_.GetSize();
  for (const auto& p : pieces_) size += p->size();
  std::string all;
  all.reserve(size);
  for (const auto& p : pieces_) all += *p;
  all += str();
  return all;
}

Pieces JsonOut::take() && {
  cut();
  return std::move(pieces_);
}

JsonOut& JsonOut::text(std::string_view key, std::string_view text) {
  name(key);
  if (!string(text)) flag(std::string(key) + "_latin1", true);
  return *this;
}

JsonOut& JsonOut::texts(std::string_view key, std::span<const std::string> texts) {
  array(key);
  bool all_utf8 = true;
  // string(t) stands first, so that a text is still written after an earlier one was not UTF-8.
  for (const std::string& t : texts) all_utf8 = string(t) && all_utf8;
  end_array();
  if (all_utf8) return *this;
  array(std::string(key) + "_latin1");
  for (const std::string& t : texts) writer_.Bool(!valid_utf8(t));
  return end_array();
}

}  // namespace gm::report
