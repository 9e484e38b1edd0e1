/*
 * Keeps letters and digits, and turns each run of other characters between them into one
 * underscore.
 */
#include "CaseNames.h"

#include <cctype>

std::string CaseName(std::string_view text)
{
  std::string name;
  bool gap = false;
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      gap = true;
      continue;
    }
    if (gap && !name.empty())
      name += '_';
    name += c;
    gap = false;
  }
  return name;
}
