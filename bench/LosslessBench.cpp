// Colour reduction, drawing (formats 3 and 5) and re-encoding of lossless
// bitmap tags, with the references they are judged against: ImageMagick
// reducing the same picture, and zlib alone inflating or deflating the same
// stream.
#include "base/ZLib.h"
#include "movie/PictureBodies.h"
#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "movie/SWFBitmaps.h"
#include "PhotoLikePicture.h"
#include "PictureTestSupport.h"
#include "pictures/ColorQuantizer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const TBitmap& Photo2048()
{
  static const TBitmap photo = PhotoLikePicture(2048, 2048);
  return photo;
}

// The photo as a PPM file for ImageMagick, written once per process.
const std::string& Photo2048File()
{
  static const std::string path = [] {
    const std::string name = (std::filesystem::temp_directory_path() / "quorvin-bench-photo.ppm").string();
    const TBitmap& photo = Photo2048();
    FILE* file = std::fopen(name.c_str(), "wb");
    std::fprintf(file, "P6\n%d %d\n255\n", photo.Width(), photo.Height());
    for (int y = 0; y < photo.Height(); ++y)
      std::fwrite(photo.ScanLine(y), 1, photo.RowBytes(), file);
    std::fclose(file);
    return name;
  }();
  return path;
}

// A 1 x 1 format 3 body to give new pictures.
const Bytes Placeholder = {1, 0, 3, 1, 0, 1, 0, 0};

std::unique_ptr<TPictureRecord> LosslessTag(const TBitmap& picture)
{
  auto tag = std::make_unique<TPictureRecord>(TagCode::DefineBitsLossless, Placeholder);
  (*tag)->ReplaceFromBitmap(picture);
  return tag;
}

// A 4096 x 4096 format 3 tag of a photo, made once.
TPictureRecord& Tag4096()
{
  static const auto tag = LosslessTag(PhotoLikePicture(4096, 4096));
  return *tag;
}

// A 4096 x 4096 format 5 DefineBitsLossless2 tag of a photo with an alpha
// ramp, premultiplied as movies store it, made once.
TPictureRecord& Format5Tag4096()
{
  static const auto tag = [] {
    constexpr int Side = 4096;
    const TBitmap photo = PhotoLikePicture(Side, Side);
    std::vector<uint8_t> pixels(size_t{Side} * Side * 4);
    uint8_t* out = pixels.data();
    for (int y = 0; y < Side; ++y) {
      const uint8_t* in = photo.ScanLine(y);
      for (int x = 0; x < Side; ++x, in += 3, out += 4) {
        const auto alpha = static_cast<uint8_t>((x + y) / 32);
        out[0] = alpha;
        for (int i = 0; i < 3; ++i)
          out[1 + i] = Premultiply(in[i], alpha);
      }
    }
    const std::vector<uint8_t> stream = ZCompress(pixels);
    return std::make_unique<TPictureRecord>(
        TagCode::DefineBitsLossless2, EncodeLosslessBody({1, TrueColourFormat, Side, Side, 0, stream}));
  }();
  return *tag;
}

size_t RequiredSize(const TPictureRecord& tag)
{
  const TLosslessBody body = ParseLosslessBody(tag.Tag());
  return (body.ColorTableSize + 1u) * 3 + size_t{body.Height} * ((body.Width + 3u) & ~3u);
}

void BM_QuantizeTo256(benchmark::State& state)
{
  const TBitmap& photo = Photo2048();
  for (auto _ : state)
    benchmark::DoNotOptimize(QuantizeTo256(photo));
  state.SetItemsProcessed(state.iterations() * photo.Width() * photo.Height());
}

// The whole convert process: start, reading the PPM, reduction with
// dithering, no output.
void BM_ImageMagickColors256(benchmark::State& state)
{
  const std::string command =
      "convert '" + Photo2048File() + "' -dither FloydSteinberg -colors 256 null: 2>/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ImageMagick's convert did not run");
      break;
    }
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}

// Start and PPM reading alone, to be taken off the figure above.
void BM_ImageMagickReadOnly(benchmark::State& state)
{
  const std::string command = "convert '" + Photo2048File() + "' null: 2>/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("ImageMagick's convert did not run");
      break;
    }
}

// The window's drawing: the stored colours.
void Draw(benchmark::State& state, const TPictureRecord& tag)
{
  for (auto _ : state) {
    TBitmap bitmap;
    tag->DrawToBitmap(bitmap);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}

void BM_DrawLossless4096(benchmark::State& state)
{
  Draw(state, Tag4096());
}

// zlib's own one-shot inflate of a stream into a buffer of the given size,
// once per iteration.
void Uncompress(benchmark::State& state, std::span<const uint8_t> stream, size_t size)
{
  for (auto _ : state) {
    std::vector<uint8_t> out(size);
    uLongf outSize = out.size();
    if (uncompress(out.data(), &outSize, stream.data(), stream.size()) != Z_OK)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}

// The same stream as BM_DrawLossless4096, into the size the picture needs.
void BM_ZLibUncompress4096(benchmark::State& state)
{
  const TPictureRecord& tag = Tag4096();
  Uncompress(state, ParseLosslessBody(tag.Tag()).ZLibData, RequiredSize(tag));
}

void BM_DrawLossless5_4096(benchmark::State& state)
{
  Draw(state, Format5Tag4096());
}

// The same with its alpha plane, as export draws it.
void BM_DrawLossless5WithAlpha4096(benchmark::State& state)
{
  TPictureRecord& tag = Format5Tag4096();
  for (auto _ : state)
    benchmark::DoNotOptimize(DrawPicture(tag.Tag(), tag.Movie()));
  state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}

// The format 5 stream, which starts right after the height, into the 64 MB
// its pixels take.
void BM_ZLibUncompressFormat5_4096(benchmark::State& state)
{
  Uncompress(state, ParseLosslessBody(Format5Tag4096().Tag()).ZLibData, size_t{4096} * 4096 * 4);
}

void BM_ReplaceLossless2048(benchmark::State& state)
{
  const TBitmap& photo = Photo2048();
  auto tag = LosslessTag(TBitmap(1, 1));
  for (auto _ : state)
    (*tag)->ReplaceFromBitmap(photo);
  state.counters["body bytes"] = tag->Tag().BodyLength();
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}

// The two parts re-encoding is made of, measured alone.
void BM_QuantizeToPalette2048(benchmark::State& state)
{
  const TBitmap& photo = Photo2048();
  for (auto _ : state)
    benchmark::DoNotOptimize(QuantizeToPalette(photo));
  state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}

void BM_CompressPixelBlock2048(benchmark::State& state)
{
  auto tag = LosslessTag(Photo2048());
  const std::vector<uint8_t> block = ZDecompress(ParseLosslessBody(tag->Tag()).ZLibData, size_t{64} << 20).Bytes;
  for (auto _ : state)
    benchmark::DoNotOptimize(ZCompress(block));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

// A translucent 2048 x 2048 photo, straight, as a PNG file gives it.
const TAlphaBitmap& TranslucentPhoto2048()
{
  static const TAlphaBitmap picture = [] {
    TAlphaBitmap made(Photo2048());
    std::vector<uint8_t> alpha(size_t{2048} * 2048);
    for (size_t i = 0; i < alpha.size(); ++i)
      alpha[i] = static_cast<uint8_t>((i % 2048 + i / 2048) / 16);
    made.SetAlpha(alpha, TAlphaForm::Straight);
    return made;
  }();
  return picture;
}

// replace --true-colour into a DefineBitsLossless2 tag: premultiplying,
// laying out and deflating the 16 MB of pixels.
void BM_ReplaceTrueColour2048(benchmark::State& state)
{
  const TAlphaBitmap& picture = TranslucentPhoto2048();
  TPictureRecord tag(TagCode::DefineBitsLossless2, Placeholder);
  const auto index = static_cast<size_t>(tag.Tag().Index);
  for (auto _ : state)
    ReplacePicture(tag.Movie(), index, picture, {.TrueColour = true});
  state.counters["body bytes"] = static_cast<double>(tag.Tag().BodyLength());
  state.SetBytesProcessed(state.iterations() * int64_t{2048} * 2048 * 4);
}

// The reference: zlib's one-shot compress2 at level 9 on the same 16 MB.
void BM_ZLibLevel9TrueColour2048(benchmark::State& state)
{
  const TAlphaBitmap& picture = TranslucentPhoto2048();
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t{2048} * 2048 * 4);
  for (int y = 0; y < 2048; ++y)
    for (int x = 0; x < 2048; ++x) {
      const uint8_t alpha = picture.AlphaLine(y)[x];
      pixels.push_back(alpha);
      for (int c = 0; c < 3; ++c)
        pixels.push_back(Premultiply(picture.ScanLine(y)[3 * x + c], alpha));
    }
  std::vector<uint8_t> out(compressBound(pixels.size()));
  for (auto _ : state) {
    uLongf size = out.size();
    if (compress2(out.data(), &size, pixels.data(), pixels.size(), 9) != Z_OK)
      state.SkipWithError("compress2 failed");
    state.counters["stream bytes"] = static_cast<double>(size);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
}

BENCHMARK(BM_QuantizeTo256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageMagickColors256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImageMagickReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DrawLossless4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLibUncompress4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLossless5_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawLossless5WithAlpha4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLibUncompressFormat5_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceLossless2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantizeToPalette2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressPixelBlock2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceTrueColour2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLibLevel9TrueColour2048)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
