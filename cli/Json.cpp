/*
 * TJsonObject builds JSON by concatenation, keeping "key": value pairs in one string: each Add
 * method writes its key through Key, then its value. AddJson inserts its text unchecked. JsonArray
 * joins item texts that are already formed, and JsonString quotes and escapes.
 */
#include "Json.h"

#include "base/SWFErrors.h"

std::string& TJsonObject::Key(std::string_view key)
{
  // A separator goes before every key but the first. The returned reference lets the caller append
  // the value in place.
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
  return text.empty() ? AddJson(key, "null") : AddString(key, text);
}

std::string JsonArray(const std::vector<std::string>& items)
{
  std::string json = "[";
  for (const std::string& item : items)
    json += (json.size() > 1 ? ", " : "") + item;
  return json + "]";
}

std::string JsonString(std::string_view text)
{
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
    case '"': json += "\\\""; break;
    case '\\': json += "\\\\"; break;
    case '\b': json += "\\b"; break;
    case '\f': json += "\\f"; break;
    case '\n': json += "\\n"; break;
    case '\r': json += "\\r"; break;
    case '\t': json += "\\t"; break;
    default:
      if (static_cast<unsigned char>(c) < 0x20)
        json += Format("\\u%04x", static_cast<unsigned>(c));
      else
        json += c;
    }
  }
  return json + "\"";
}
