// JSON written as it goes, for report and scan: RapidJSON's Writer into one growing buffer, with
// texts that are always valid UTF-8 whatever bytes they are given.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gm::report {

// A text in pieces, written out one after the other: a piece that many texts share (the JSON of
// a table, say) is held, not copied.
using Pieces = std::vector<std::shared_ptr<const std::string>>;

// Whether text is valid UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool valid_utf8(std::string_view text);

// A JSON text built member by member, in the order the calls come. Keys are the program's own
// ASCII names. A text that is not valid UTF-8 (a file name of any bytes) is written with each
// byte as the character of that number (ISO 8859-1), and beside it the member KEY_latin1: true,
// from which the bytes can be had back exactly.
class JsonOut {
 public:
  // reserve: the bytes the text is expected to take, allocated at once.
  explicit JsonOut(std::size_t reserve = 256) : buffer_(nullptr, reserve), writer_(buffer_) {}

  JsonOut& object() {
    writer_.StartObject();
    return *this;
  }
  JsonOut& object(std::string_view key) { return name(key).object(); }
  JsonOut& array(std::string_view key) {
    name(key);
    writer_.StartArray();
    return *this;
  }
  JsonOut& end_object() {
    writer_.EndObject();
    return *this;
  }
  JsonOut& end_array() {
    writer_.EndArray();
    return *this;
  }

  JsonOut& null(std::string_view key) {
    name(key);
    writer_.Null();
    return *this;
  }
  JsonOut& flag(std::string_view key, bool value) {
    name(key);
    writer_.Bool(value);
    return *this;
  }
  JsonOut& number(std::string_view key, int64_t value) {
    name(key);
    writer_.Int64(value);
    return *this;
  }
  JsonOut& number(std::string_view key, uint64_t value) {
    name(key);
    writer_.Uint64(value);
    return *this;
  }
  JsonOut& number(std::string_view key, int value) { return number(key, int64_t{value}); }
  JsonOut& number(std::string_view key, unsigned value) { return number(key, uint64_t{value}); }
  // Members of whole numbers under the program's own keys, written at once as the members
  // above would write them one by one: only after another member of the object open.
  JsonOut& more_numbers(std::initializer_list<std::pair<std::string_view, int64_t>> members);
  JsonOut& decimal(std::string_view key, double value) {
    name(key);
    writer_.Double(value);
    return *this;
  }
  // The member key: text, and KEY_latin1 after it when text is not UTF-8.
  JsonOut& text(std::string_view key, std::string_view text);
  // The member key: a list of texts, and KEY_latin1 after it, a list of whether each was
  // written as ISO 8859-1, when one of them was.
  JsonOut& texts(std::string_view key, std::span<const std::string> texts);
  // The member key, whose value the caller then gives as JSON text in pieces (raw), one whole
  // value in all: for JSON put together from texts written before.
  JsonOut& raw_member(std::string_view key) {
    name(key);
    writer_.RawValue("", 0, rapidjson::kObjectType);  // the separator; the value counted
    return *this;
  }
  JsonOut& raw(std::string_view json) {
    std::memcpy(buffer_.Push(json.size()), json.data(), json.size());
    return *this;
  }
  // The member key whose value is JSON text written before and shared with other texts: held,
  // not copied. The JSON is then had whole (text) or in pieces (take), not as str().
  JsonOut& shared(std::string_view key, std::shared_ptr<const std::string> json);
  // A member whose value the caller writes next (an object or a list it opens).
  JsonOut& name(std::string_view key) {
    writer_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    return *this;
  }

  // Starts again with no JSON (keeping the room the last took).
  JsonOut& clear() {
    pieces_.clear();
    buffer_.Clear();
    writer_.Reset(buffer_);
    return *this;
  }

  // The JSON so far, of a text that holds no shared value.
  [[nodiscard]] std::string_view str() const { return {buffer_.GetString(), buffer_.GetSize()}; }
  // The JSON so far, whole.
  [[nodiscard]] std::string text() const;
  // The JSON in pieces, taken: this is left with none.
  [[nodiscard]] Pieces take() &&;

 private:
  // Writes text as a JSON string; false when it was not UTF-8 and went as ISO 8859-1.
  bool string(std::string_view text);

  // What the buffer holds so far becomes a piece of its own.
  void cut();

  Pieces pieces_;  // before what the buffer holds
  rapidjson::StringBuffer buffer_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
};

}  // namespace gm::report
