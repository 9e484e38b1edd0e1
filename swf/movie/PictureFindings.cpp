/*
 * Checks one picture record for data that players show differently or not at all. Each finding has
 * a name, a level and a text led by the record's position. FindPictureFaults reads the picture
 * header first. Lossless records then go to CheckLossless, which inflates the data and counts its
 * bytes and out-of-table indices. JPEG-family records go to CheckJPEGFamily, which checks the
 * image-data kind, the JPEG prefix and frame header, and, given a drawn picture with alpha, the
 * alpha plane. A failed read ends the checks without a finding of its own.
 */
#include "movie/PictureFindings.h"

#include "base/SWFErrors.h"
#include "base/ZLib.h"
#include "movie/ImageData.h"
#include "movie/LosslessPixels.h"
#include "movie/PictureBodies.h"
#include "movie/PictureTags.h"
#include "movie/SWFTagCodes.h"

#include <algorithm>
#include <optional>

namespace {

// Collects the findings for one tag, with its Where() text before each; Take moves the list out,
// so it is called once, after the last Add.
class TFindings {
public:
  explicit TFindings(const TSWfTag& tag) : FTag(tag) {}

  void Add(std::string name, TFindingLevel level, const std::string& text)
  {
    FList.push_back({std::move(name), level, FTag.Where() + ": " + text});
  }
  std::vector<TPictureFinding> Take() { return std::move(FList); }

private:
  // Held by reference: a TFindings must not outlive its tag.
  const TSWfTag& FTag;
  std::vector<TPictureFinding> FList;
};

// What the frame header of JPEG data says: the coding process and the
// number of colour components. Segments are walked up to the first frame
// header; none when there is none before the scan or the data end.
struct TJPEGFrame {
  uint8_t Marker = 0;  // C0 to CF, but C4, C8 and CC
  uint8_t Components = 0;
};

std::optional<TJPEGFrame> JPEGFrameOf(std::span<const uint8_t> data)
{
  TSWFStreamReader reader(data, "JPEG data");
  try {
    while (reader.Remaining() >= 2) {
      // Bytes other than FF are passed over one at a time, so the walk picks up again at the next
      // FF.
      if (reader.ReadByte() != 0xFF)
        continue;  // entropy-coded bytes between streams, skipped as decoders do
      const uint8_t marker = reader.ReadByte();
      if (marker == 0xD8 || marker == 0xD9 || marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7))
        continue;  // no length: start, end, fill, stuffing, restart
      // Segment lengths are big-endian, as JPEG stores them, and count their own two bytes.
      const int length = reader.ReadByte() << 8 | reader.ReadByte();
      // Markers C4, C8 and CC fall in the C0 to CF range but are not frame headers, so they are
      // skipped like any other segment.
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        // A frame header holds precision (1 byte), height (2) and width (2) before its component
        // count.
        reader.Skip(5);  // precision, height, width
        return TJPEGFrame{marker, reader.ReadByte()};
      }
      // Once the scan starts, no frame header is looked for after it.
      if (marker == 0xDA)
        return std::nullopt;
      // A length below 2 is taken as 2, so a bad length skips nothing and the walk goes on from
      // the next byte.
      reader.Skip(std::max(length, 2) - 2);
    }
  } catch (const ESWFError&) {
  }
  return std::nullopt;
}

void CheckJPEGFrame(std::span<const uint8_t> data, TFindings& findings)
{
  const std::optional<TJPEGFrame> frame = JPEGFrameOf(data);
  if (!frame)
    return;
  // These four markers are the progressive coding processes, in both Huffman and arithmetic
  // coding.
  if (frame->Marker == 0xC2 || frame->Marker == 0xC6 || frame->Marker == 0xCA || frame->Marker == 0xCE)
    findings.Add("jpeg-progressive", TFindingLevel::Fault,
                 "the JPEG data are progressive, which Flash Player 8 and older do not show");
  // With C4, C8 and CC already excluded, this catches C9, CA, CB, CD, CE and CF, so a progressive
  // arithmetic frame gets both findings.
  if (frame->Marker >= 0xC9)
    findings.Add("jpeg-arithmetic", TFindingLevel::Fault,
                 "the JPEG data are arithmetic-coded, which Flash players do not decode");
  if (frame->Components == 4)
    findings.Add("jpeg-cmyk", TFindingLevel::Fault,
                 "the JPEG data have four colour components (CMYK), which Flash players do not show");
}

void CheckJPEGPrefix(std::span<const uint8_t> image, TFindings& findings)
{
  if (image.size() < 4)
    return;
  const auto startsWith = [&](uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return image[0] == a && image[1] == b && image[2] == c && image[3] == d;
  };
  if (startsWith(0xFF, 0xD9, 0xFF, 0xD8))
    findings.Add("jpeg-erroneous-header", TFindingLevel::Note,
                 "the JPEG data begin with FF D9 FF D8, the erroneous header of old writers, "
                 "which players skip");
  else if (startsWith(0xFF, 0xD8, 0xFF, 0xD9))
    findings.Add("jpeg-ffmpeg-header", TFindingLevel::Note,
                 "the JPEG data begin with FF D8 FF D9, as ffmpeg writes them, which players skip");
}

// Colours above their alpha cannot be premultiplied: players clamp them.
void CheckColoursAboveAlpha(const TAlphaBitmap& picture, TFindings& findings)
{
  int64_t above = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* colours = picture.ScanLine(y);
    const uint8_t* alpha = picture.AlphaLine(y);
    for (int x = 0; x < picture.Width(); ++x)
      if (std::max({colours[3 * x], colours[3 * x + 1], colours[3 * x + 2]}) > alpha[x])
        ++above;
  }
  if (above > 0)
    findings.Add("jpeg-colour-above-alpha", TFindingLevel::Note,
                 Format("%lld pixels have a colour above their alpha, which players clamp to it",
                        static_cast<long long>(above)));
}

void CheckAlphaPlane(const TJPEGFamilyBody& body, const TAlphaBitmap& picture, TFindings& findings)
{
  // The product is taken in 64 bits, so 65535 x 65535 cannot overflow.
  const uint64_t required = uint64_t(picture.Width()) * uint64_t(picture.Height());
  try {
    const uint64_t total = ZInflateInPieces(body.AlphaData, 0, 1, [](std::span<const uint8_t>) {});
    if (total != required)
      findings.Add("alpha-plane-size", TFindingLevel::Fault,
                   Format("the alpha plane holds %llu bytes for %llu pixels",
                          static_cast<unsigned long long>(total), static_cast<unsigned long long>(required)));
  } catch (const ESWFError&) {
    // A plane that does not inflate leaves the picture undrawn, told as such.
  }
}

void CheckJPEGFamily(const TSWfTag& tag, const TSWFParser& movie, const TAlphaBitmap* drawn, TFindings& findings)
{
  const TJPEGFamilyBody body = ParseJPEGFamilyBody(tag);
  const TImageKind kind = KindOfImageData(body.ImageData);
  if (body.ImageDataSizeIgnored)
    findings.Add("image-data-size-ignored", TFindingLevel::Fault,
                 "AlphaDataOffset is 0 or beyond the end of the body: the image data are read to the "
                 "end and the picture shown opaque");
  if (kind != TImageKind::JPEG) {
    if (movie.Version() < FirstVersionWithPNGData)
      findings.Add("png-gif-before-version-8", TFindingLevel::Fault,
                   Format("%s data in a movie of version %u; players show them from version 8 on",
                          kind == TImageKind::PNG ? "PNG" : "GIF", unsigned{movie.Version()}));
    return;
  }
  CheckJPEGPrefix(body.ImageData, findings);
  std::vector<uint8_t> joined;
  std::span<const uint8_t> data = body.ImageData;
  // Only DefineBits keeps its encoding tables apart. Placing them before the image data lets the
  // walk meet the segments in the order a decoder would, and joined owns those bytes while data
  // points at them.
  if (tag.TagCode == TagCode::DefineBits)
    if (const TSWfTag* tables = movie.JPEGTablesBefore(static_cast<size_t>(tag.Index))) {
      joined.assign(tables->Data().begin(), tables->Data().end());
      joined.insert(joined.end(), data.begin(), data.end());
      data = joined;
    }
  CheckJPEGFrame(data, findings);
  // Both alpha checks read the drawn picture's alpha plane, so an opaque drawing or a body without
  // alpha data skips them.
  if (drawn && drawn->HasAlpha() && !body.AlphaData.empty()) {
    CheckAlphaPlane(body, *drawn, findings);
    CheckColoursAboveAlpha(*drawn, findings);
  }
}

// The inflated data of a lossless body: their length against what the
// picture needs, and colour-table indices beyond the table.
void CheckLossless(const TSWfTag& tag, TFindings& findings)
{
  const TLosslessBody body = ParseLosslessBody(tag);
  TLosslessLayout layout;
  layout.Format = body.Format;
  layout.Width = body.Width;
  layout.Height = body.Height;
  // ColorTableSize is the entry count minus one, so 0 means one entry.
  layout.TableEntries = body.Format == ColorMappedFormat ? size_t{body.ColorTableSize} + 1 : 0;
  layout.WithAlpha = tag.TagCode == TagCode::DefineBitsLossless2;
  const uint64_t required = LosslessRequiredBytes(layout);
  const size_t tableBytes = LosslessTableBytes(layout);
  const size_t rowBytes = LosslessRowBytes(layout);
  uint64_t offset = 0;
  int64_t beyond = 0;
  uint64_t total = 0;
  try {
    total = ZInflateInPieces(body.ZLibData, SIZE_MAX, 64 * 1024, [&](std::span<const uint8_t> piece) {
      for (const uint8_t byte : piece) {
        // Counts index bytes only: those past the table, within the needed bytes and outside row
        // padding. At width 3, rowBytes is 4, so the fourth byte of each row is skipped. When
        // rowBytes is 0, required equals tableBytes, so the range test fails and the modulo never
        // runs.
        if (body.Format == ColorMappedFormat && offset >= tableBytes && offset < required &&
            (offset - tableBytes) % rowBytes < size_t(layout.Width) && byte >= layout.TableEntries)
          ++beyond;
        ++offset;
      }
    });
  } catch (const ESWFError&) {
    // Data that do not inflate leave the picture undrawn, told as such.
    return;
  }
  // Counts the bytes in both directions: a short stream and a long stream each get their own
  // finding.
  if (total < required)
    findings.Add("zlib-ends-early", TFindingLevel::Fault,
                 Format("the zlib data end after %llu of the %llu bytes the picture needs",
                        static_cast<unsigned long long>(total), static_cast<unsigned long long>(required)));
  else if (total > required)
    findings.Add("zlib-extra-bytes", TFindingLevel::Fault,
                 Format("the zlib data hold %llu bytes more than the picture needs, which players ignore",
                        static_cast<unsigned long long>(total - required)));
  if (beyond > 0)
    findings.Add("colour-index-beyond-table", TFindingLevel::Fault,
                 Format("%lld pixels name a colour beyond the table of %zu, which players draw black",
                        static_cast<long long>(beyond), layout.TableEntries));
}

} // namespace

std::string_view FindingLevelName(TFindingLevel level)
{
  return level == TFindingLevel::Note ? "note" : "fault";
}

std::vector<TPictureFinding> FindPictureFaults(const TSWfTag& tag, const TSWFParser& movie, const TAlphaBitmap* drawn)
{
  TFindings findings(tag);
  // Added before the header is read, so this note stays even when the later checks fail.
  if (tag.Form() == THeaderForm::Short)
    findings.Add("short-header", TFindingLevel::Note,
                 "the record is written with a short header, where writers of the format's own tools "
                 "always use the long one for pictures");
  try {
    const TPictureHeader header = ReadPictureHeader(tag, movie);
    // The empty-picture finding does not stop the checks: a zero-sized lossless picture still has
    // its data length compared.
    if (header.Width == 0 || header.Height == 0)
      findings.Add("empty-picture", TFindingLevel::Fault,
                   Format("the picture is %d x %d pixels: there is nothing to show", header.Width, header.Height));
    if (header.Kind == TPictureTagKind::DefineBitsLossless || header.Kind == TPictureTagKind::DefineBitsLossless2)
      CheckLossless(tag, findings);
    else
      CheckJPEGFamily(tag, movie, drawn, findings);
  } catch (const ESWFError&) {
    // A header that cannot be read: the picture does not draw, which is told apart.
  }
  return findings.Take();
}
