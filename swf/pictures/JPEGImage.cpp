#include "pictures/JPEGImage.h"

#include "base/SWFErrors.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <span>

// jpeglib.h first: it brings the configuration that jerror.h depends on.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's own memory for one image, our bitmap not counted. Baseline images
// need only a few rows of it; progressive and multi-scan ones keep every
// coefficient of the image, and their header alone decides how much that is.
// 512 MB holds the coefficients of a 9000 x 9000 progressive picture.
constexpr long MaxCodecMemory = 512L << 20;

// Each scan of a progressive image is a pass over the whole image, and a scan
// can be a few bytes long: without a limit a small file keeps the decoder
// busy for minutes. Real encoders write about a dozen scans. Large pictures
// get fewer: all scans together may visit MaxBlockVisits blocks, a few
// seconds of work, which still leaves the largest picture the memory cap
// admits 64 scans.
constexpr int MaxScans = 500;
constexpr int64_t MaxBlockVisits = int64_t{1} << 28;

// Our own failure codes, next to libjpeg's message numbers (all >= 0).
constexpr int TooManyScans = -1;

// Warnings after which the picture cannot come out whole: data missing or
// damaged inside the image. libjpeg would fill in grey and carry on; we fail.
// The other warnings (stray bytes between segments, unknown JFIF versions,
// a bad ICC profile) leave the picture intact and are ignored.
bool IsFatalWarning(int code)
{
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
         code == JWRN_ARITH_BAD_CODE;
}

// libjpeg's default error handler ends the process and its warnings go to
// stderr. Ours records the message number and jumps back to the setjmp in
// RunGuarded; the C++ exception is thrown from there.
struct TErrorManager {
  jpeg_error_mgr Pub;  // first member: libjpeg knows only this part
  std::jmp_buf Jump;
  int Code = 0;
  char Text[JMSG_LENGTH_MAX] = {};  // libjpeg's words for Code
  int ScanLimit = MaxScans;  // for TooManyScans
};

[[noreturn]] void Escape(j_common_ptr info, int code)
{
  auto* manager = reinterpret_cast<TErrorManager*>(info->err);
  manager->Code = code;
  if (code >= 0)
    info->err->format_message(info, manager->Text);
  std::longjmp(manager->Jump, 1);
}

void ErrorExit(j_common_ptr info)
{
  Escape(info, info->err->msg_code);
}

void EmitMessage(j_common_ptr info, int level)
{
  if (level < 0 && IsFatalWarning(info->err->msg_code))
    Escape(info, info->err->msg_code);
}

void OutputNothing(j_common_ptr) {}

// Scans the picture may have: MaxScans, fewer for a large one.
int ScanLimit(const jpeg_decompress_struct& info)
{
  int64_t blocks = 0;
  for (int i = 0; i < info.num_components; ++i)
    blocks += int64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
  return static_cast<int>(std::min<int64_t>(MaxScans, MaxBlockVisits / std::max<int64_t>(blocks, 1)));
}

void CheckScanCount(j_common_ptr info)
{
  if (!info->is_decompressor)
    return;
  const auto& decompressor = *reinterpret_cast<j_decompress_ptr>(info);
  const int limit = ScanLimit(decompressor);
  if (decompressor.input_scan_number > limit) {
    reinterpret_cast<TErrorManager*>(info->err)->ScanLimit = limit;
    Escape(info, TooManyScans);
  }
}

jpeg_error_mgr* InitErrorManager(TErrorManager& manager)
{
  jpeg_std_error(&manager.Pub);
  manager.Pub.error_exit = ErrorExit;
  manager.Pub.emit_message = EmitMessage;
  manager.Pub.output_message = OutputNothing;
  return &manager.Pub;
}

// Runs step, a sequence of libjpeg calls. When libjpeg fails, its error
// handler jumps back here and the result is false. Only libjpeg's C frames
// and our callbacks, which hold nothing to destroy, lie between: step itself
// must create no object with a destructor.
template <typename Step>
bool RunGuarded(TErrorManager& manager, Step&& step)
{
  if (setjmp(manager.Jump))
    return false;
  step();
  return true;
}

std::string FailureMessage(const TErrorManager& manager)
{
  if (manager.Code == TooManyScans)
    return Format("JPEG error: the image has more than %d scans", manager.ScanLimit);
  return Format("JPEG error: %s", manager.Text);
}

// A libjpeg compressor or decompressor with our error manager, destroyed on
// every path.
template <typename TInfo>
class TCodec {
public:
  TCodec() { FInfo.err = InitErrorManager(FError); }
  ~TCodec() { jpeg_destroy(Common()); }
  TCodec(const TCodec&) = delete;
  TCodec& operator=(const TCodec&) = delete;

  TInfo& Info() { return FInfo; }

  // Runs step (see RunGuarded); a libjpeg failure destroys the codec and
  // raises.
  template <typename Step>
  void Run(Step&& step)
  {
    if (!RunGuarded(FError, step)) {
      jpeg_destroy(Common());
      ESWFError failure(FailureMessage(FError), TSWFErrorKind::Damaged);
      throw FReadsData ? failure.AboutData() : failure;
    }
  }

protected:
  // A decoder's failures are about the data it was given, and take their
  // file's name (ESWFError::DataFrom); an encoder's are about a picture.
  void ReadsData() { FReadsData = true; }

private:
  j_common_ptr Common() { return reinterpret_cast<j_common_ptr>(&FInfo); }

  TErrorManager FError{};
  TInfo FInfo{};
  bool FReadsData = false;
};

// A decompressor that has read the header of a block of memory that the
// caller keeps.
class TDecoder : public TCodec<jpeg_decompress_struct> {
public:
  explicit TDecoder(std::span<const uint8_t> data)
  {
    ReadsData();
    jpeg_decompress_struct& info = Info();
    Run([&] {
      jpeg_create_decompress(&info);
      info.mem->max_memory_to_use = MaxCodecMemory;
      FProgress.progress_monitor = CheckScanCount;
      info.progress = &FProgress;
      jpeg_mem_src(&info, data.data(), data.size());
      jpeg_read_header(&info, TRUE);
    });
  }

private:
  jpeg_progress_mgr FProgress{};
};

// Collects the compressed stream in a vector, a chunk at a time.
struct TVectorDestination {
  static constexpr size_t ChunkSize = 64 * 1024;

  jpeg_destination_mgr Pub;  // first member: libjpeg knows only this part
  std::vector<uint8_t>* Bytes;
  uint8_t Chunk[ChunkSize];

  static TVectorDestination& Of(j_compress_ptr info)
  {
    return *reinterpret_cast<TVectorDestination*>(info->dest);
  }
  static void Init(j_compress_ptr info) { Of(info).Restart(); }
  static boolean EmptyBuffer(j_compress_ptr info)
  {
    if (!Of(info).Keep(ChunkSize))
      ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    Of(info).Restart();
    return TRUE;
  }
  static void Term(j_compress_ptr info)
  {
    if (!Of(info).Keep(ChunkSize - Of(info).Pub.free_in_buffer))
      ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
  }

  void Restart()
  {
    Pub.next_output_byte = Chunk;
    Pub.free_in_buffer = ChunkSize;
  }
  // Called from libjpeg's C frames, so no exception may leave it.
  bool Keep(size_t count) noexcept
  {
    try {
      Bytes->insert(Bytes->end(), Chunk, Chunk + count);
      return true;
    } catch (...) {
      return false;
    }
  }
};

class TEncoder : public TCodec<jpeg_compress_struct> {
public:
  TEncoder()
  {
    Run([this] { jpeg_create_compress(&Info()); });
  }
};

// Adobe's encoders store CMYK inverted (0 = full ink) and mark the file with
// their APP14 segment; other writers store ink amounts as they are.
void CMYKToRGB(const uint8_t* cmyk, uint8_t* rgb, int width, bool inverted)
{
  for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    for (int i = 0; i < 3; ++i) {
      const int c = inverted ? cmyk[i] : 255 - cmyk[i];
      rgb[i] = static_cast<uint8_t>((c * k + 127) / 255);
    }
  }
}

// Decodes the data whose header the decoder has read; dataBytes is their size.
TBitmap DecodeWith(TDecoder& decoder, size_t dataBytes)
{
  jpeg_decompress_struct& info = decoder.Info();
  if (int64_t{info.image_width} * info.image_height > TBitmap::MaxPixels)
    throw ESWFError(Format("Image too large: %u x %u pixels", info.image_width, info.image_height),
                    TSWFErrorKind::TooLarge);
  // Checked before the decoder sizes its buffers and we size the bitmap:
  // a stream cut short would be noticed only after both.
  if (int64_t{info.image_width} * info.image_height > PlausiblePixels(dataBytes))
    throw ESWFError(Format("Image too large for its data: %u x %u pixels in %zu bytes",
                           info.image_width, info.image_height, dataBytes),
                    TSWFErrorKind::Damaged)
        .AboutData();
  // libjpeg converts grayscale, YCbCr and RGB to RGB itself, but CMYK and
  // YCCK only to CMYK.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  decoder.Run([&] { jpeg_start_decompress(&info); });

  TBitmap bitmap(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  std::vector<uint8_t> cmykRow(cmyk ? size_t{info.output_width} * 4 : 0);
  decoder.Run([&] {
    const int height = bitmap.Height();
    while (static_cast<int>(info.output_scanline) < height) {
      const int y = static_cast<int>(info.output_scanline);
      if (cmyk) {
        JSAMPROW row = cmykRow.data();
        jpeg_read_scanlines(&info, &row, 1);
        CMYKToRGB(cmykRow.data(), bitmap.ScanLine(y), bitmap.Width(), info.saw_Adobe_marker);
      } else {
        // Straight into the bitmap's rows, as many as libjpeg gives at once.
        JSAMPROW rows[4];
        const int count = std::min({info.rec_outbuf_height, 4, height - y});
        for (int i = 0; i < count; ++i)
          rows[i] = bitmap.ScanLine(y + i);
        jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
      }
    }
    jpeg_finish_decompress(&info);
  });
  return bitmap;
}

TBitmap Decode(std::span<const uint8_t> data)
{
  TDecoder decoder(data);
  return DecodeWith(decoder, data.size());
}

// A decompressor over data the caller keeps, its header read.
class TOpenedJPEG : public TOpenedImage {
public:
  explicit TOpenedJPEG(std::span<const uint8_t> data) : FDecoder(data), FDataBytes(data.size()) {}
  TAlphaBitmap Decode() override { return TAlphaBitmap(DecodeWith(FDecoder, FDataBytes)); }

private:
  TDecoder FDecoder;
  size_t FDataBytes;
};

std::vector<uint8_t> Encode(const TBitmap& bitmap)
{
  std::vector<uint8_t> bytes;
  if (bitmap.Width() == 0 || bitmap.Height() == 0)
    return bytes;
  auto destination = std::make_unique<TVectorDestination>();
  destination->Pub.init_destination = TVectorDestination::Init;
  destination->Pub.empty_output_buffer = TVectorDestination::EmptyBuffer;
  destination->Pub.term_destination = TVectorDestination::Term;
  destination->Bytes = &bytes;

  TEncoder encoder;
  jpeg_compress_struct& info = encoder.Info();
  info.dest = &destination->Pub;
  info.image_width = static_cast<JDIMENSION>(bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(bitmap.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  encoder.Run([&] {
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&info, TRUE);
    const int height = bitmap.Height();
    while (static_cast<int>(info.next_scanline) < height) {
      // libjpeg takes rows as non-const pointers but only reads them.
      JSAMPROW rows[16];
      const int y = static_cast<int>(info.next_scanline);
      const int count = std::min(16, height - y);
      for (int i = 0; i < count; ++i)
        rows[i] = const_cast<uint8_t*>(bitmap.ScanLine(y + i));
      jpeg_write_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
    jpeg_finish_compress(&info);
  });
  return bytes;
}

} // namespace

bool IsJPEGData(std::span<const uint8_t> bytes)
{
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

TImageHeader ReadJPEGHeader(std::span<const uint8_t> stream)
{
  TDecoder header(stream);
  return {TImageKind::JPEG, static_cast<int>(header.Info().image_width),
          static_cast<int>(header.Info().image_height), false};
}

std::unique_ptr<TOpenedImage> OpenJPEG(std::span<const uint8_t> stream)
{
  return std::make_unique<TOpenedJPEG>(stream);
}

void TJPEGImage::LoadFromFile(const std::string& fileName)
{
  LoadFromBytes(ReadFileBytes(fileName));
}

void TJPEGImage::LoadFromStream(TMemoryStream& stream)
{
  const std::vector<uint8_t>& bytes = stream.Bytes();
  LoadFromBytes(std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(stream.Position()), bytes.end()));
  stream.SetPosition(stream.Size());
}

void TJPEGImage::LoadFromBytes(std::vector<uint8_t> data)
{
  TDecoder header(data);
  FWidth = static_cast<int>(header.Info().image_width);
  FHeight = static_cast<int>(header.Info().image_height);
  FProgressive = header.Info().progressive_mode;
  FArithmeticCoded = header.Info().arith_code;
  FData = std::move(data);
}

int TJPEGImage::Width() const
{
  return FWidth;
}

int TJPEGImage::Height() const
{
  return FHeight;
}

void TJPEGImage::AssignTo(TBitmap& bitmap) const
{
  // Decoded aside, so that a failure leaves the bitmap as it was.
  bitmap = FData.empty() ? TBitmap() : Decode(FData);
}

void TJPEGImage::Assign(const TBitmap& bitmap)
{
  FData = Encode(bitmap);
  FWidth = FData.empty() ? 0 : bitmap.Width();
  FHeight = FData.empty() ? 0 : bitmap.Height();
  FProgressive = FArithmeticCoded = false;
}

void TJPEGImage::SaveToStream(TStream& stream) const
{
  stream.Write(FData);
}
