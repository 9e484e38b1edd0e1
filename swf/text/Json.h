// JSON for the machine-readable outputs of quorvin-cli and the Python
// module: one object on one line, built field by field, keys in the order
// they are added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The version of the JSON that quorvin-cli and the archive job write, its
// "schema" field: it
// grows when a field changes its meaning or goes away, not when one is added.
constexpr int JsonSchema = 2;

// A JSON string literal, quotes included, always valid UTF-8. Control
// characters, quotes and backslashes are escaped; well-formed UTF-8 passes as
// it is; every other byte B (of a file name that is no UTF-8) becomes the
// escape of the lone surrogate U+DC00 + B, "\udcff" for FF, which gives the
// bytes back in Python with os.fsencode or .encode("utf-8", "surrogateescape").

std::string JsonString(std::string_view text);

class TJsonObject {
public:
  TJsonObject& AddString(std::string_view key, std::string_view text);
  TJsonObject& AddNumber(std::string_view key, int64_t number);
  TJsonObject& AddBool(std::string_view key, bool value);
  // A value that is JSON already: an object, an array, a number as text, null.
  TJsonObject& AddJson(std::string_view key, std::string_view json);
  // A string, or null where text is empty.
  TJsonObject& AddStringOrNull(std::string_view key, std::string_view text);

  std::string Text() const { return "{" + FFields + "}"; }

private:
  std::string& Key(std::string_view key);

  std::string FFields;
};

// "[a, b]" from values that are JSON already.
std::string JsonArray(const std::vector<std::string>& items);
