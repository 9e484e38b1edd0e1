/*
 * Builds the user's text of an ESWFError from its message and the context attached to it, and
 * turns any standard exception into such an error. Each setter fills its slot only while that slot
 * is still empty, so the first file, tag, part, offset or note attached stays. Setters whose slot
 * shows in the text call Recompose, so what() stays current; InFile, AtTag(index), AboutData and
 * WithSystemError only record data.
 */
#include "base/SWFErrors.h"

#include <cstdarg>
#include <cstdio>
#include <new>

ESWFError::ESWFError(std::string message, TSWFErrorKind kind)
    : FKind(kind), FMessage(std::move(message))
{
  // Composed at once, so what() gives the bare message even when no context is ever attached.
  Recompose();
}

ESWFError& ESWFError::InFile(const std::string& fileName)
{
  if (FFileName.empty())
    FFileName = fileName;
  return *this;
}

ESWFError& ESWFError::FromFile(const std::string& fileName)
{
  // A name already set by InFile blocks this too, so that name never leads the text.
  if (FFileName.empty()) {
    FFileName = fileName;
    FFileLeads = true;
    Recompose();
  }
  return *this;
}

ESWFError& ESWFError::AboutData()
{
  FAboutData = true;
  return *this;
}

ESWFError& ESWFError::DataFrom(const std::string& fileName)
{
  // Errors not marked as being about data leave the file name out entirely.
  return FAboutData ? FromFile(fileName) : *this;
}

ESWFError& ESWFError::AtTag(int32_t tagIndex, const std::string& place)
{
  if (FTagIndex < 0) {
    FTagIndex = tagIndex;
    FTagPlace = place;
    Recompose();
  }
  return *this;
}

ESWFError& ESWFError::AtTag(int32_t tagIndex)
{
  if (FTagIndex < 0)
    FTagIndex = tagIndex;
  return *this;
}

ESWFError& ESWFError::OfTagNamed(const std::string& name)
{
  if (FTagName.empty()) {
    FTagName = name;
    Recompose();
  }
  return *this;
}

ESWFError& ESWFError::InBlock(int32_t tagIndex, const std::string& context)
{
  return tagIndex >= 0 ? AtTag(tagIndex, context) : InPart(context);
}

ESWFError& ESWFError::InPart(const std::string& part)
{
  if (FPart.empty()) {
    FPart = part;
    // Marking the error as about data lets a later DataFrom put the file name in front of the
    // part.
    FAboutData = true;
    Recompose();
  }
  return *this;
}

ESWFError& ESWFError::AtOffset(uint64_t offset)
{
  // The test is for an empty optional, so an offset of 0 counts as attached.
  if (!FOffset) {
    FOffset = offset;
    Recompose();
  }
  return *this;
}

ESWFError& ESWFError::WithSystemError(int errorNumber)
{
  FSystemError = errorNumber;
  return *this;
}

ESWFError& ESWFError::WithNote(const std::string& note)
{
  if (FNote.empty()) {
    FNote = note;
    Recompose();
  }
  return *this;
}

std::string ESWFError::TextWithoutTag() const
{
  return Compose(false);
}

std::string ESWFError::Compose(bool withTag) const
{
  std::string text;
  // With place "tag 5 (tagPlaceObject2)", file "a.swf" leading, part "pixel data" and offset 33,
  // the text is "tag 5 (tagPlaceObject2): a.swf, pixel data: m (at offset 33)". The tag name is
  // used only where no place is set, so TextWithoutTag drops both when a place exists.
  if (withTag && !FTagPlace.empty())
    text += FTagPlace + ": ";
  else if (FTagPlace.empty() && !FTagName.empty())
    text += "tag " + FTagName + ": ";
  std::string lead = FFileLeads ? FFileName : std::string();
  if (!FPart.empty())
    lead += (lead.empty() ? "" : ", ") + FPart;
  if (!lead.empty())
    text += lead + ": ";
  text += FMessage;
  if (FOffset)
    text += Format(" (at offset %llu)", static_cast<unsigned long long>(*FOffset));
  if (!FNote.empty())
    text += " (" + FNote + ")";
  return text;
}

std::string Format(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // A null buffer makes vsnprintf return only the needed length. The copy is needed because this
  // pass uses up its va_list.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length, which signals an encoding error, gives an empty string.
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

ESWFError ErrorOf(const std::exception& error)
{
  // Our errors come back as copies with their context kept.
  if (const auto* ours = dynamic_cast<const ESWFError*>(&error))
    return *ours;
  return ESWFError(MessageOf(error), KindOf(error));
}

TSWFErrorKind KindOf(const std::exception& error)
{
  if (const auto* ours = dynamic_cast<const ESWFError*>(&error))
    return ours->Kind();
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return TSWFErrorKind::TooLarge;
  return TSWFErrorKind::General;
}
