#include "base/SWFErrors.h"

#include <cstdarg>
#include <cstdio>
#include <new>

std::string Format(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  return text;
}

std::string MessageOf(const std::exception& error)
{
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return "Out of memory";
  return error.what();
}

TSWFErrorKind KindOf(const std::exception& error)
{
  if (const auto* ours = dynamic_cast<const ESWFError*>(&error))
    return ours->Kind();
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return TSWFErrorKind::TooLarge;
  return TSWFErrorKind::General;
}
