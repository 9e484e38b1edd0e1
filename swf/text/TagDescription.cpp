#include "text/TagDescription.h"

#include <charconv>

namespace {

constexpr const char* LineEnd = "\r\n";

// printf's "%8.2f" without its dependence on the C locale, which the viewer
// takes from the user's environment: the separator is always a point.
std::string Fixed8_2(double value)
{
  constexpr size_t Width = 8;
  // Ample: the largest value a 32-bit field can give here has 12 characters.
  char digits[64];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
  std::string text(digits, result.ptr);
  if (text.size() < Width)
    text.insert(0, Width - text.size(), ' ');
  return text;
}

} // namespace

std::string GetDescription(const TSWfTag& tag)
{
  if (tag.TagCode == TSWFTagPlaceObject2::Code)
    return DescribePlaceObject2(DecodePlaceObject2(tag));
  return {};
}

std::string DescribePlaceObject2(const TSWFTagPlaceObject2& placement)
{
  using T = TSWFTagPlaceObject2;
  std::string text = std::string("PlaceObject2") + LineEnd;
  // Not the order of the body: clip actions, then the name, then the ratio.
  if (placement.HasFlag(T::FlagHasCharacter))
    text += "HasCharacter - Character ID=" + std::to_string(placement.CharacterId) + LineEnd;
  // The matrix and colour transform texts end with their own line ends, so
  // a blank line follows each of them.
  if (placement.Matrix)
    text += std::string("HasMatrix - ") + LineEnd + MatrixText(*placement.Matrix) + LineEnd;
  if (placement.ColorTransform)
    text += std::string("HasColorTransform - ") + LineEnd + CXFormText(*placement.ColorTransform) + LineEnd;
  if (placement.HasFlag(T::FlagHasClipActions))
    text += std::string("HasClipActions") + LineEnd;
  if (placement.HasFlag(T::FlagHasName))
    text += "HasHasName: " + placement.Name + LineEnd;  // the doubled "Has" is kept as is on purpose
  if (placement.HasFlag(T::FlagHasRatio))
    text += "HasRatio: " + std::to_string(placement.Ratio) + LineEnd;
  if (placement.HasFlag(T::FlagMove))
    text += std::string("HasMove") + LineEnd;
  return text;
}

std::string MatrixText(const TSWFMatrix& matrix)
{
  return "[  ScaleX     = " + Fixed8_2(matrix.ScaleX) + "  RotateSkew0= " + Fixed8_2(matrix.RotateSkew0) +
         " ]" + LineEnd +
         "[  RotateSkew1= " + Fixed8_2(matrix.RotateSkew1) + "  ScaleY     = " + Fixed8_2(matrix.ScaleY) +
         " ]" + LineEnd +
         "[  TranslateX=  " + Fixed8_2(matrix.TranslateX) + "  TranslateY = " + Fixed8_2(matrix.TranslateY) +
         " ]" + LineEnd;
}

std::string CXFormText(const TSWFCXForm& form)
{
  using std::to_string;
  std::string text;
  if (form.HasAddTerms)
    text += "RedAddTerm:   " + to_string(form.RedAddTerm) + "  GreenAddTerm: " + to_string(form.GreenAddTerm) +
            "  BlueAddTerm:  " + to_string(form.BlueAddTerm) + "  AlphaAddTerm: " +
            to_string(form.AlphaAddTerm) + LineEnd;
  if (form.HasMultTerms)
    text += "RedMultTerm:  " + to_string(form.RedMultTerm) + "  GreenMultTerm:" +
            to_string(form.GreenMultTerm) + "  BlueMultTerm: " + to_string(form.BlueMultTerm) +
            "  AlphaMultTerm:" + to_string(form.AlphaMultTerm) + LineEnd;
  return text;
}
