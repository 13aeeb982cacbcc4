// A small streaming JSON writer for the command line's --json output: commas,
// nesting and string escaping are handled here, so commands only say what
// they write.
//
//   JsonWriter w(out);
//   w.BeginObject();
//   w.Key("title").String("Nimbrel");
//   w.Key("point").BeginArray().Int(30).Int(40).EndArray();
//   w.EndObject();
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel::cli {

class JsonWriter {
 public:
  // indent 0 writes everything on one line.
  explicit JsonWriter(std::ostream& out, int indent = 2);
  // Ends the last line when the top-level value is complete.
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Int(long long value);
  JsonWriter& Uint(unsigned long long value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // Key and value in one call.
  template <typename T>
  JsonWriter& Field(std::string_view key, const T& value) {
    Key(key);
    return Value(value);
  }

 private:
  JsonWriter& Value(std::string_view v) { return String(v); }
  JsonWriter& Value(const std::string& v) { return String(v); }
  JsonWriter& Value(const char* v) { return String(v); }
  JsonWriter& Value(bool v) { return Bool(v); }
  JsonWriter& Value(int v) { return Int(v); }
  JsonWriter& Value(long v) { return Int(v); }
  JsonWriter& Value(long long v) { return Int(v); }
  JsonWriter& Value(unsigned v) { return Uint(v); }
  JsonWriter& Value(unsigned long v) { return Uint(v); }
  JsonWriter& Value(unsigned long long v) { return Uint(v); }

  void BeforeValue();
  void NewLine();

  struct Level {
    bool array;
    bool empty;
  };
  std::ostream& out_;
  int indent_;
  std::vector<Level> stack_;
  bool after_key_ = false;
  bool wrote_top_ = false;
};

// The text as a JSON string literal with quotes; invalid UTF-8 becomes U+FFFD.
std::string JsonQuote(std::string_view text);

}  // namespace nimbrel::cli
