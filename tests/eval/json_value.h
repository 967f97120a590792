// A minimal JSON reader for checking the program's output: recursive
// descent over the whole grammar, strict about what it accepts.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<JsonValue> array;
  std::map<std::string, JsonValue> object;

  bool IsNull() const { return kind == Kind::kNull; }
  // The member `key` of an object; throws when there is none.
  const JsonValue& operator[](const std::string& key) const;
};

// The one value of text (surrounding white space allowed); nullopt for
// anything that is not exactly one valid JSON value.
std::optional<JsonValue> ParseJson(std::string_view text);
