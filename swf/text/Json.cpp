/*
 * Builds JSON text by concatenating strings. TJsonObject appends each field to FFields as a quoted
 * key, a colon and a value, with a comma before every field after the first, and Text wraps them
 * in braces. JsonString makes every string literal, and JsonArray joins values that are JSON
 * already. Nothing is parsed, so AddJson and JsonArray pass their input through unchecked.
 */
#include "text/Json.h"

#include "base/SWFErrors.h"

// Appends the separator and the quoted key, then returns FFields itself, so each Add method
// appends its value right after the colon. A key given twice is written twice.
std::string& TJsonObject::Key(std::string_view key)
{
  if (!FFields.empty())
    FFields += ", ";
  return FFields += JsonString(key) + ": ";
}

TJsonObject& TJsonObject::AddString(std::string_view key, std::string_view text)
{
  Key(key) += JsonString(text);
  return *this;
}

TJsonObject& TJsonObject::AddNumber(std::string_view key, int64_t number)
{
  Key(key) += std::to_string(number);
  return *this;
}

TJsonObject& TJsonObject::AddBool(std::string_view key, bool value)
{
  Key(key) += value ? "true" : "false";
  return *this;
}

TJsonObject& TJsonObject::AddJson(std::string_view key, std::string_view json)
{
  Key(key) += json;
  return *this;
}

TJsonObject& TJsonObject::AddStringOrNull(std::string_view key, std::string_view text)
{
  // Only an empty text becomes null, so this method cannot write the empty string "".
  return text.empty() ? AddJson(key, "null") : AddString(key, text);
}

std::string JsonArray(const std::vector<std::string>& items)
{
  std::string json = "[";
  // json.size() > 1 means something already follows the bracket, so ", " goes before every item
  // but the first. An empty list gives "[]".
  for (const std::string& item : items)
    json += (json.size() > 1 ? ", " : "") + item;
  return json + "]";
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0:
// no overlong forms, no surrogates, nothing beyond U+10FFFF.
size_t Utf8SequenceLength(std::string_view text)
{
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  // Four lead bytes narrow the second byte's range. E0 needs A0..BF, since E0 80 80 would be an
  // overlong form. ED needs 80..9F, which keeps out the surrogates D800..DFFF. F0 needs 90..BF
  // against overlong forms, and F4 needs 80..8F so nothing passes U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 could only start overlong two-byte forms, so valid leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The length is checked before any byte past the first is read, so a sequence cut short by the
  // end of text gives 0.
  if (text.size() < length || byte(1) < low || byte(1) > high)
    return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  return length;
}

} // namespace

std::string JsonString(std::string_view text)
{
  std::string json = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
    case '"': json += "\\\""; continue;
    case '\\': json += "\\\\"; continue;
    case '\b': json += "\\b"; continue;
    case '\f': json += "\\f"; continue;
    case '\n': json += "\\n"; continue;
    case '\r': json += "\\r"; continue;
    case '\t': json += "\\t"; continue;
    default: break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      json += Format("\\u%04x", unsigned{byte});
    } else if (byte < 0x80) {
      json += c;
    } else if (const size_t length = Utf8SequenceLength(text.substr(i))) {
      json.append(text.substr(i, length));
      // This skips the continuation bytes; the loop's ++i then steps past the last one.
      i += length - 1;
    } else {
      // A byte that is no UTF-8, as file names may hold: the lone surrogate
      // U+DC00 + byte, which Python's "surrogateescape" turns back into it.
      json += Format("\\u%04x", 0xDC00u + byte);
    }
  }
  return json + "\"";
}
