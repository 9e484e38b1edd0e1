#include "base/SWFBasicTypes.h"
#include "base/SWFErrors.h"
#include "CaseNames.h"
#include "TestSupport.h"
#include "text/TagDescription.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

// Readable failures; in the records' own namespace so that the test framework
// finds them.
static std::ostream& operator<<(std::ostream& os, const TSWFMatrix& m)
{
  return os << "{" << m.ScaleX << ", " << m.ScaleY << ", " << m.RotateSkew0 << ", "
            << m.RotateSkew1 << ", " << m.TranslateX << ", " << m.TranslateY << "}";
}

static std::ostream& operator<<(std::ostream& os, const TSWFCXForm& f)
{
  return os << "{add " << f.HasAddTerms << " mult " << f.HasMultTerms << ": " << f.RedMultTerm
            << ", " << f.GreenMultTerm << ", " << f.BlueMultTerm << ", " << f.AlphaMultTerm
            << " / " << f.RedAddTerm << ", " << f.GreenAddTerm << ", " << f.BlueAddTerm << ", "
            << f.AlphaAddTerm << "}";
}

namespace {

// A MATRIX record: bytes in, fields, reader position and text out.
struct MatrixCase {
  const char* name;
  const char* bytes;
  TSWFMatrix matrix;
  int64_t position;
  int32_t bitsLeft;
  const char* text;
  friend void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.bytes; }
};

class Matrices : public testing::TestWithParam<MatrixCase> {};

TEST_P(Matrices, ReadAndRendered)
{
  const MatrixCase& c = GetParam();
  const Bytes data = Hex(c.bytes);
  TSWFStreamReader reader(data);
  const TSWFMatrix matrix = reader.ReadMatrix();
  EXPECT_EQ(matrix, c.matrix);
  EXPECT_EQ(reader.Position(), c.position);
  EXPECT_EQ(reader.BitsLeft(), c.bitsLeft);
  EXPECT_EQ(MatrixText(matrix), c.text);
}

INSTANTIATE_TEST_SUITE_P(Records, Matrices, testing::Values(
    // No scale, no rotate/skew, translations of width 0: the identity.
    MatrixCase{"identity", "00", {1, 1, 0, 0, 0, 0}, 1, 1,
               "[  ScaleX     =     1.00  RotateSkew0=     0.00 ]\r\n"
               "[  RotateSkew1=     0.00  ScaleY     =     1.00 ]\r\n"
               "[  TranslateX=      0.00  TranslateY =     0.00 ]\r\n"},
    // Scale of width 19, translations of 200 and -40 twips in 11 bits.
    MatrixCase{"scale and translation", "CD 00 00 08 00 02 C6 47 D8", {2.0, 0.5, 0, 0, 10.0, -2.0}, 9, 0,
               "[  ScaleX     =     2.00  RotateSkew0=     0.00 ]\r\n"
               "[  RotateSkew1=     0.00  ScaleY     =     0.50 ]\r\n"
               "[  TranslateX=     10.00  TranslateY =    -2.00 ]\r\n"},
    // Rotate/skew only, width 18: the scale factors stay 1.
    MatrixCase{"rotate and skew only", "65 80 00 20 00 00", {1, 1, -1.0, 1.0, 0, 0}, 6, 0,
               "[  ScaleX     =     1.00  RotateSkew0=    -1.00 ]\r\n"
               "[  RotateSkew1=     1.00  ScaleY     =     1.00 ]\r\n"
               "[  TranslateX=      0.00  TranslateY =     0.00 ]\r\n"},
    // Translations of width 31: -2^30 and 1 twips; a number wider than
    // eight characters is not cut.
    MatrixCase{"widest translations", "3F 00 00 00 00 00 00 00 08",
               {1, 1, 0, 0, -1073741824 / 20.0, 0.05}, 9, 3,
               "[  ScaleX     =     1.00  RotateSkew0=     0.00 ]\r\n"
               "[  RotateSkew1=     0.00  ScaleY     =     1.00 ]\r\n"
               "[  TranslateX=  -53687091.20  TranslateY =     0.05 ]\r\n"}),
    NamedBy(&MatrixCase::name));

// A colour transform record: bytes in, fields, reader position and text out.
struct CXFormCase {
  const char* name;
  const char* bytes;
  bool withAlpha;
  TSWFCXForm form;
  int64_t position;
  const char* text;
  friend void PrintTo(const CXFormCase& c, std::ostream* os)
  {
    *os << c.bytes << (c.withAlpha ? " with alpha" : " without alpha");
  }
};

// The fields in declaration order: flags, multipliers, addends.
TSWFCXForm Form(bool add, bool mult, std::array<int16_t, 4> m, std::array<int16_t, 4> a)
{
  return {add, mult, m[0], m[1], m[2], m[3], a[0], a[1], a[2], a[3]};
}

class CXForms : public testing::TestWithParam<CXFormCase> {};

TEST_P(CXForms, ReadAndRendered)
{
  const CXFormCase& c = GetParam();
  const Bytes data = Hex(c.bytes);
  TSWFStreamReader reader(data);
  const TSWFCXForm form = reader.ReadCXForm(c.withAlpha);
  EXPECT_EQ(form, c.form);
  EXPECT_EQ(reader.Position(), c.position);
  EXPECT_EQ(CXFormText(form), c.text);
}

INSTANTIATE_TEST_SUITE_P(Records, CXForms, testing::Values(
    // Both kinds of terms in 10 bits: the multipliers are stored first
    // although the add flag comes first. Add line before multiplier line.
    CXFormCase{"both terms with alpha", "E9 00 20 00 04 03 01 00 0F F0 00", true,
               Form(true, true, {256, 128, 0, 256}, {-255, 0, 255, 0}), 11,
               "RedAddTerm:   -255  GreenAddTerm: 0  BlueAddTerm:  255  AlphaAddTerm: 0\r\n"
               "RedMultTerm:  256  GreenMultTerm:128  BlueMultTerm: 0  AlphaMultTerm:256\r\n"},
    // The same bytes without alpha: the fourth field is the red addend.
    CXFormCase{"both terms without alpha", "E9 00 20 00 04 03 01 00 0F F0 00", false,
               Form(true, true, {256, 128, 0, 256}, {256, -255, 0, 0}), 9,
               "RedAddTerm:   256  GreenAddTerm: -255  BlueAddTerm:  0  AlphaAddTerm: 0\r\n"
               "RedMultTerm:  256  GreenMultTerm:128  BlueMultTerm: 0  AlphaMultTerm:256\r\n"},
    // Add terms only, 6 bits: absent multipliers are 1.0.
    CXFormCase{"add terms with alpha", "9A 07 C1 FC", true,
               Form(true, false, {256, 256, 256, 256}, {-32, 31, 1, -1}), 4,
               "RedAddTerm:   -32  GreenAddTerm: 31  BlueAddTerm:  1  AlphaAddTerm: -1\r\n"},
    CXFormCase{"add terms without alpha", "9A 07 C1 FC", false,
               Form(true, false, {256, 256, 256, 256}, {-32, 31, 1, 0}), 3,
               "RedAddTerm:   -32  GreenAddTerm: 31  BlueAddTerm:  1  AlphaAddTerm: 0\r\n"},
    // Multipliers only, 3 bits: absent addends are 0.
    CXFormCase{"multipliers only", "4F A7 00", true, Form(false, true, {-1, 2, 3, -4}, {0, 0, 0, 0}), 3,
               "RedMultTerm:  -1  GreenMultTerm:2  BlueMultTerm: 3  AlphaMultTerm:-4\r\n"},
    // Neither: the identity transform, which has no text.
    CXFormCase{"identity", "00", true, Form(false, false, {256, 256, 256, 256}, {0, 0, 0, 0}), 1, ""}),
    NamedBy(&CXFormCase::name));

// Each record starts on a byte boundary, whatever bits the reader has pending,
// and reads past the block's end fail like any other read.
TEST(Records, StartOnAByteAndStayInTheBlock)
{
  const Bytes data = Hex("FF 00 9A 07 C1 FC");
  TSWFStreamReader reader(data, "tag 4 (tagPlaceObject2)");
  reader.GetBits(3);
  reader.Seek(1);
  EXPECT_EQ(reader.ReadMatrix(), TSWFMatrix{});
  EXPECT_EQ(reader.ReadCXForm(true).AlphaAddTerm, -1);

  const Bytes cut = Hex("CD 00 00 08 00 02 C6 47");
  TSWFStreamReader matrixReader(cut, "tag 4 (tagPlaceObject2)");
  EXPECT_THROW(matrixReader.ReadMatrix(), ESWFReadError);
  const Bytes cutForm = Hex("E9 00 20 00 04 03 01 00 0F F0");
  TSWFStreamReader formReader(cutForm, "tag 4 (tagPlaceObject2)");
  EXPECT_THROW(formReader.ReadCXForm(true), ESWFReadError);
}

} // namespace
