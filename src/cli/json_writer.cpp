/*
 * Writes JSON to a stream token by token, keeping a stack of open arrays and objects so that each
 * value call first writes the comma, line break and indent it needs. A key sets a flag that lets
 * the next value follow its colon directly. Calls must nest properly: nothing checks that keys
 * appear only inside objects.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "base/utf.h"

namespace nimbrel::cli {

std::string JsonQuote(std::string_view text) {
  // A round trip through UTF-16 replaces invalid sequences, so the output is
  // always valid JSON text.
  const std::string clean = Utf16ToUtf8(Utf8ToUtf16(text));
  std::string out = "\"";
  for (const char ch : clean) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

JsonWriter::JsonWriter(std::ostream& out, int indent) : out_(out), indent_(indent) {}

JsonWriter::~JsonWriter() {
  // The newline is written only when a top-level value was started and every container has been
  // closed.
  if (wrote_top_ && stack_.empty()) out_ << '\n';
}

void JsonWriter::NewLine() {
  if (indent_ <= 0) return;
  out_ << '\n' << std::string(stack_.size() * static_cast<std::size_t>(indent_), ' ');
}

void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (stack_.empty()) {
    wrote_top_ = true;
    return;
  }
  Level& level = stack_.back();
  // The empty flag marks the first member, so only the members after it get a leading comma.
  if (!level.empty) out_ << ',';
  level.empty = false;
  NewLine();
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ << '{';
  stack_.push_back({false, true});
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ << '[';
  stack_.push_back({true, true});
  return *this;
}

JsonWriter& JsonWriter::EndObject() { return EndArray(); }

JsonWriter& JsonWriter::EndArray() {
  // Closing with nothing open does nothing; either End call closes the innermost level, and that
  // level's own kind picks the bracket.
  if (stack_.empty()) return *this;
  const bool array = stack_.back().array;
  const bool empty = stack_.back().empty;
  // Popping before the line break puts the bracket at the parent's indent; an empty level closes
  // on its own line as [] or {}.
  stack_.pop_back();
  if (!empty) NewLine();
  out_ << (array ? ']' : '}');
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  out_ << JsonQuote(key) << (indent_ > 0 ? ": " : ":");
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
  BeforeValue();
  out_ << JsonQuote(value);
  return *this;
}

JsonWriter& JsonWriter::Int(long long value) {
  BeforeValue();
  out_ << value;
  return *this;
}

JsonWriter& JsonWriter::Uint(unsigned long long value) {
  BeforeValue();
  out_ << value;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ << (value ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
  return *this;
}

}  // namespace nimbrel::cli
