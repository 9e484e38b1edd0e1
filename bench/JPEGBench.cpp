// JPEG decoding and encoding through TJPEGImage against libjpeg alone, and
// drawing and replacing the picture of a DefineBitsJPEG2 tag.
#include "movie/SWFBitmaps.h"
#include "PhotoLikePicture.h"
#include "PictureTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <jpeglib.h>

namespace {

// Both pictures are made on the first call whatever size is asked, and every size other than 4096
// returns the 2048 one.
const TBitmap& Photo(int size)
{
  static const TBitmap photo4096 = PhotoLikePicture(4096, 4096);
  static const TBitmap photo2048 = PhotoLikePicture(2048, 2048);
  return size == 4096 ? photo4096 : photo2048;
}

const std::vector<uint8_t>& Stream4096()
{
  // Encoded once and shared, so the decode, draw and replace benchmarks all start from the same
  // bytes.
  static const std::vector<uint8_t> stream = EncodeJPEG(Photo(4096));
  return stream;
}

// Items are pixels: 4096 gives 16,777,216 per iteration. The counter always shows the size of the
// 4096 stream in MiB.
void SetPixelsProcessed(benchmark::State& state, int size)
{
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * size * size);
  state.counters["stream MB"] = static_cast<double>(Stream4096().size()) / (1 << 20);
}

void BM_DecodeTJPEGImage(benchmark::State& state)
{
  const std::vector<uint8_t>& stream = Stream4096();
  for (auto _ : state) {
    const TBitmap bitmap = DecodeJPEG(stream);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  SetPixelsProcessed(state, 4096);
}

// The same decoding with libjpeg's own defaults for errors, into a buffer
// allocated like the bitmap's.
void BM_DecodeLibjpegAlone(benchmark::State& state)
{
  const std::vector<uint8_t>& stream = Stream4096();
  for (auto _ : state) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // With libjpeg's standard error manager, a corrupt stream ends the process through error_exit
    // instead of returning an error.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), stream.size());
    jpeg_read_header(&info, TRUE);
    // Must be set between jpeg_read_header and jpeg_start_decompress. RGB output gives three bytes
    // per pixel, which the row size below relies on.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t rowBytes = size_t{info.output_width} * 3;
    std::vector<uint8_t> pixels(rowBytes * info.output_height);
    // Each call reads one line into its own row of the buffer and advances output_scanline, which
    // ends the loop at output_height.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.data() + info.output_scanline * rowBytes;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.data());
  }
  SetPixelsProcessed(state, 4096);
}

void BM_EncodeTJPEGImage(benchmark::State& state)
{
  const TBitmap& photo = Photo(4096);
  for (auto _ : state) {
    const Bytes stream = EncodeJPEG(photo);
    benchmark::DoNotOptimize(stream.size());
  }
  SetPixelsProcessed(state, 4096);
}

void BM_EncodeLibjpegAlone(benchmark::State& state)
{
  const TBitmap& photo = Photo(4096);
  for (auto _ : state) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the buffer itself and sets size at jpeg_finish_compress, and the
    // caller frees it with std::free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = info.image_height = 4096;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must come after that field and before the
    // quality and DCT choices it would otherwise overwrite.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      // The const_cast only meets libjpeg's non-const row type. jpeg_write_scanlines reads the row
      // without changing it.
      JSAMPROW row = const_cast<uint8_t*>(photo.ScanLine(static_cast<int>(info.next_scanline)));
      jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    benchmark::DoNotOptimize(size);
    std::free(buffer);
  }
  SetPixelsProcessed(state, 4096);
}

// Builds a DefineBitsJPEG2 record whose body is the six-byte Head followed by the stream. jpegData
// is taken by value, so each call copies it.
std::unique_ptr<TPictureRecord> JPEGTag(std::vector<uint8_t> jpegData)
{
  static constexpr uint8_t Head[] = {0x01, 0x00, 0xFF, 0xD9, 0xFF, 0xD8};
  std::vector<uint8_t> body(std::begin(Head), std::end(Head));
  body.reserve(sizeof Head + jpegData.size());
  body.insert(body.end(), jpegData.begin(), jpegData.end());
  return std::make_unique<TPictureRecord>(TagCode::DefineBitsJPEG2, body);
}

void BM_DrawJPEGTag(benchmark::State& state)
{
  auto tag = JPEGTag(Stream4096());
  for (auto _ : state) {
    TBitmap bitmap;
    (*tag)->DrawToBitmap(bitmap);
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  SetPixelsProcessed(state, 4096);
}

void BM_ReplaceJPEGTag(benchmark::State& state)
{
  const TBitmap& photo = Photo(2048);
  auto tag = JPEGTag(Stream4096());
  // After the first iteration the tag holds the 2048 picture, so later iterations replace a body
  // of that size, and the counter below reports that last body.
  for (auto _ : state)
    (*tag)->ReplaceFromBitmap(photo);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2048 * 2048);
  state.counters["body MB"] = static_cast<double>(tag->Tag().BodyLength()) / (1 << 20);
}

// MinTime(3) runs each benchmark for at least three seconds.
BENCHMARK(BM_DecodeTJPEGImage)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DecodeLibjpegAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_EncodeTJPEGImage)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_EncodeLibjpegAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_DrawJPEGTag)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReplaceJPEGTag)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
