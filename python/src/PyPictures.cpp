// The pictures of a movie: their facts, their pixels as NumPy arrays, and
// new pictures put in their place.
#include "PyMovie.h"

#include "base/SWFErrors.h"
#include "movie/ImageData.h"
#include "movie/KeepPictureSize.h"
#include "movie/PictureReplacement.h"
#include "movie/PictureTags.h"
#include "movie/SWFShapes.h"
#include "pictures/PictureFiles.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace py = pybind11;

namespace {

// A picture tag and the facts its headers give, read when the picture was
// listed; a header that cannot be read leaves the facts empty and says why.
struct TPyPicture {
  TPyTag Tag;
  TPictureTagKind Kind = TPictureTagKind::DefineBits;
  std::optional<TPictureHeader> Header;
  std::string Problem;
};

// The error again, naming the tag, as the command line tells failures of
// a tag.
ESWFError AtTag(const TSWfTag& tag, const std::exception& error)
{
  ESWFError failure = ErrorOf(error);
  failure.AtTag(tag.Index, tag.Where());
  return failure;
}

TPyPicture PictureOf(const TMovieRef& movie, const TSWfTag& tag, TPictureTagKind kind)
{
  TPyPicture picture{{movie, static_cast<size_t>(tag.Index)}, kind, std::nullopt, {}};
  // Read without raising: a movie may hold many damaged picture tags.
  const TOrError<TPictureHeader> header = TryReadPictureHeader(tag, movie->Movie);
  if (header.Ok())
    picture.Header = header.Value();
  else
    picture.Problem = header.Error().what();  // about this tag already
  return picture;
}

py::list Pictures(const TMovieRef& movie)
{
  const std::shared_lock lock(movie->Lock);
  py::list pictures;
  for (const TSWfTag& tag : movie->Movie.Tags())
    if (const std::optional<TPictureTagKind> kind = PictureTagKindOf(tag))
      pictures.append(PictureOf(movie, tag, *kind));
  return pictures;
}

bool IsPictureTag(const TSWfTag& tag)
{
  return PictureTagKindOf(tag).has_value();
}

// The tag a picture is chosen by: a Picture, a Tag, an index, or '@' and
// a character id, as the command line takes them.
TPyTag ChosenTag(const TMovieRef& movie, const py::object& choice)
{
  TPyTag tag;
  if (py::isinstance<TPyPicture>(choice))
    tag = choice.cast<TPyPicture>().Tag;
  else if (py::isinstance<TPyTag>(choice))
    tag = choice.cast<TPyTag>();
  else if (py::isinstance<py::str>(choice) && choice.cast<std::string>().starts_with("@")) {
    const std::shared_lock lock(movie->Lock);
    tag = {movie, IndexOfCharacter(movie->Movie, choice.cast<std::string>(), IsPictureTag, "picture tag")};
  } else {
    const auto index = py::int_(choice).cast<py::ssize_t>();
    if (index < 0)
      throw py::index_error("tag indices count from 0");
    tag = {movie, static_cast<size_t>(index)};
  }
  if (tag.Owner != movie)
    throw py::value_error("the tag belongs to another movie");
  const std::shared_lock lock(movie->Lock);
  TagOf(*movie, tag.Index);
  return tag;
}

// The picture as picture files hold it: straight colours and alpha, 4 bytes
// a pixel, rows top to bottom; opaque pictures as the window shows them,
// over black, with alpha 255 everywhere.
std::vector<uint8_t> StraightRGBA(TAlphaBitmap drawn)
{
  const bool hasAlpha = drawn.HasAlpha();
  const TAlphaBitmap picture = hasAlpha ? Straightened(std::move(drawn)) : TAlphaBitmap(OverBlack(std::move(drawn)));
  const size_t width = static_cast<size_t>(picture.Width());
  std::vector<uint8_t> rgba(width * static_cast<size_t>(picture.Height()) * 4);
  uint8_t* out = rgba.data();
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* colors = picture.ScanLine(y);
    const uint8_t* alpha = hasAlpha ? picture.AlphaLine(y) : nullptr;
    for (size_t x = 0; x < width; ++x, out += 4) {
      std::memcpy(out, colors + 3 * x, 3);
      out[3] = alpha ? alpha[x] : 255;
    }
  }
  return rgba;
}

// pybind11 fills its table of NumPy's functions on first use, under a
// static guard, and imports NumPy there if nobody has: the import lets go of
// Python's lock midway, and a second thread that then reaches the guard
// waits there holding the lock, so neither goes on. NumPy is imported
// first through Python's own import, which lets threads wait for it
// safely; the table is then filled without letting go. Not at the module's
// import: most inventories never make an array, and NumPy takes longer to
// import than a thousand movies to open.
void RequireNumPy()
{
  static std::atomic<bool> ready = false;
  if (ready)
    return;
  py::module_::import("numpy");
  py::dtype::of<uint8_t>();
  ready = true;
}

struct TDrawn {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> RGBA;
};

// The picture drawn as StraightRGBA gives it, without Python's lock.
TDrawn Draw(const TPyPicture& picture)
{
  py::gil_scoped_release released;
  const TPyMovie& movie = *picture.Tag.Owner;
  const std::shared_lock lock(movie.Lock);
  const TSWfTag& tag = TagOf(movie, picture.Tag.Index);
  try {
    TAlphaBitmap drawn = DrawPicture(tag, movie.Movie);
    const int width = drawn.Width();
    const int height = drawn.Height();
    return {width, height, StraightRGBA(std::move(drawn))};
  } catch (const std::exception& error) {
    throw AtTag(tag, error);
  }
}

py::array_t<uint8_t> Pixels(const TPyPicture& picture)
{
  RequireNumPy();
  auto* rgba = new std::vector<uint8_t>;
  py::capsule owner(rgba, [](void* bytes) { delete static_cast<std::vector<uint8_t>*>(bytes); });
  TDrawn drawn = Draw(picture);
  *rgba = std::move(drawn.RGBA);
  const auto w = static_cast<py::ssize_t>(drawn.Width);
  const auto h = static_cast<py::ssize_t>(drawn.Height);
  return py::array_t<uint8_t>({h, w, py::ssize_t{4}}, {w * 4, py::ssize_t{4}, py::ssize_t{1}}, rgba->data(), owner);
}

// SHA-256 of the pixels as Pixels gives them, row after row without
// padding, in hex: one fingerprint for one picture however it is stored.
// Python's hashlib hashes, letting go of its lock for all but tiny data.
std::string PixelsSHA256(const TPyPicture& picture)
{
  const TDrawn drawn = Draw(picture);
  const py::memoryview bytes = py::memoryview::from_memory(drawn.RGBA.data(), static_cast<py::ssize_t>(drawn.RGBA.size()));
  return py::module_::import("hashlib").attr("sha256")(bytes).attr("hexdigest")().cast<std::string>();
}

py::dict UsersOf(const TPyPicture& picture)
{
  TPyMovie& movie = *picture.Tag.Owner;
  const std::shared_lock lock(movie.Lock);
  py::list shapes;
  py::list names;
  for (const TPictureUse& use : movie.Uses().Pictures) {
    if (use.RecordIndex != picture.Tag.Index)
      continue;
    for (const TShapeUse& shape : use.Shapes) {
      py::dict item;
      item["index"] = shape.RecordIndex;
      item["tag"] = ShapeTagName(shape.Tag);
      item["shape"] = shape.ShapeId;
      item["fills"] = shape.Fills;
      shapes.append(item);
    }
    for (const TPictureName& name : use.Names) {
      py::dict item;
      item["index"] = name.RecordIndex;
      item["source"] = name.Source == TNameSource::SymbolClass ? "SymbolClass" : "ExportAssets";
      item["name"] = name.Name;
      names.append(item);
    }
  }
  py::dict users;
  users["shapes"] = shapes;
  users["names"] = names;
  return users;
}

// Whether the object is a NumPy array; no array exists before NumPy has
// been imported.
bool IsArray(const py::object& source)
{
  if (!py::module_::import("sys").attr("modules").contains("numpy"))
    return false;
  RequireNumPy();
  return py::isinstance<py::array>(source);
}

// A NumPy array of H x W x 4 (straight alpha) or H x W x 3 bytes as a picture.
TAlphaBitmap PictureOfArray(const py::array& source)
{
  if (!source.dtype().is(py::dtype::of<uint8_t>()))
    throw py::type_error("a picture array holds uint8 values");
  if (source.ndim() != 3 || (source.shape(2) != 3 && source.shape(2) != 4))
    throw py::value_error("a picture array has the shape (height, width, 4) or (height, width, 3)");
  const auto array = py::array_t<uint8_t, py::array::c_style>::ensure(source);
  const py::ssize_t height = array.shape(0);
  const py::ssize_t width = array.shape(1);
  const py::ssize_t channels = array.shape(2);
  if (width > 0xFFFF || height > 0xFFFF)
    throw py::value_error(Format("a picture of %zd x %zd pixels is larger than any picture tag holds", width, height));
  TBitmap colors(static_cast<int>(width), static_cast<int>(height));
  std::vector<uint8_t> alpha(channels == 4 ? static_cast<size_t>(width * height) : 0);
  const uint8_t* in = array.data();
  for (py::ssize_t y = 0; y < height; ++y) {
    uint8_t* row = colors.ScanLine(static_cast<int>(y));
    for (py::ssize_t x = 0; x < width; ++x, in += channels) {
      std::memcpy(row + 3 * x, in, 3);
      if (channels == 4)
        alpha[static_cast<size_t>(y * width + x)] = in[3];
    }
  }
  TAlphaBitmap picture(std::move(colors));
  if (channels == 4)
    picture.SetAlpha(std::move(alpha), TAlphaForm::Straight);
  return picture;
}

std::string NoteText(TReplacementNote note, const TSWFParser& movie)
{
  switch (note) {
  case TReplacementNote::TrueColourNotLossless:
    return "true_colour applies to lossless pictures; this one is stored as JPEG data";
  case TReplacementNote::AlphaDroppedKeepable: return "the picture's transparency is dropped; keep_alpha=True keeps it";
  case TReplacementNote::AlphaDroppedNotHeld: return "the picture's transparency is dropped: the tag holds no alpha";
  case TReplacementNote::AlphaDroppedBeforeVersion8:
    return Format("the picture's transparency is dropped: it is stored as JPEG data, which hold no alpha; PNG data "
                  "would keep it, but the movie is of version %u, and players show PNG data in this tag from "
                  "version %u on",
                  unsigned{movie.Version()}, unsigned{FirstVersionWithPNGData});
  case TReplacementNote::AlphaPlaneKept: return "the tag's alpha plane is kept: the new colours take its transparency";
  case TReplacementNote::AlphaPlaneDroppedKeepable:
    return "the tag's transparency is dropped: the new picture has none; keep_alpha=True keeps the tag's";
  }
  return {};
}

struct TReplaceRequest {
  std::optional<std::string> FileName;
  std::optional<TAlphaBitmap> Picture;
  TReplaceOptions Options;
  bool KeepJPEG = false;
  bool KeepSize = false;
};

// keep_size: the shapes that draw the picture scaled so that the new size
// covers the old area on screen; what they cannot adjust is told. All or
// nothing: when a matrix cannot take the scale, the picture is put back as
// it was and the failure raised.
void KeepSize(TPyMovie& movie, size_t index, const TPictureHeader& before, const TPictureHeader& after,
              std::vector<uint8_t> oldBody, std::vector<std::string>& told)
{
  const std::string where = TagOf(movie, index).Where();
  const TPictureScale scale{static_cast<double>(before.Width) / after.Width,
                            static_cast<double>(before.Height) / after.Height};
  TKeptSize kept;
  try {
    kept = KeepPictureSize(movie.Movie, index, scale);
  } catch (...) {
    movie.Movie.SetBody(index, std::move(oldBody));
    movie.Changed();
    throw;
  }
  movie.Changed();
  if (kept.Changed.empty())
    told.push_back(where + ": no shape draws the picture: no matrix to scale");
  for (const std::string& warning : kept.Warnings)
    told.push_back(where + ": " + warning);
}

// Replaces the picture as quorvin-cli replace does one pair; returns what
// the user should be told.
std::vector<std::string> ReplaceOne(TPyMovie& movie, size_t index, const TReplaceRequest& request)
{
  const std::unique_lock lock(movie.Lock);
  const TSWfTag& tag = TagOf(movie, index);
  const std::string where = tag.Where();
  std::vector<std::string> told;
  const std::optional<TPictureHeader> before = PictureHeaderOrNone(tag, movie.Movie);
  std::vector<uint8_t> oldBody;
  if (request.KeepSize)
    oldBody.assign(tag.Data().begin(), tag.Data().end());
  if (request.FileName && request.KeepJPEG && IsJPEGFile(*request.FileName) && StoresJPEGData(tag)) {
    const std::vector<uint8_t> jpeg = ReadFileBytes(*request.FileName);
    const std::optional<TReplacementNote> note = StoredJPEGNote(tag, jpeg, request.Options.KeepAlpha);
    StoreJPEG(movie.Movie, index, jpeg, *request.FileName, request.Options.KeepAlpha);
    if (note)
      told.push_back(where + ": " + NoteText(*note, movie.Movie));
  } else {
    const TAlphaBitmap picture =
        request.Picture ? *request.Picture : *ReadNewPicture(*request.FileName, TNoPicture::Explained);
    for (const TReplacementNote note : ReplacementNotes(movie.Movie, index, picture, request.Options))
      told.push_back(where + ": " + NoteText(note, movie.Movie));
    ReplacePicture(movie.Movie, index, picture, request.Options);
  }
  movie.Changed();
  const std::optional<TPictureHeader> after = PictureHeaderOrNone(movie.Movie.Tags()[index], movie.Movie);
  if (!before || !after || (before->Width == after->Width && before->Height == after->Height))
    return told;
  if (request.KeepSize)
    KeepSize(movie, index, *before, *after, std::move(oldBody), told);
  else
    told.push_back(where + ": " +
                   Format("the new picture is %d x %d pixels, the old one was %d x %d: the movie's shapes were "
                          "drawn for the old size",
                          after->Width, after->Height, before->Width, before->Height));
  return told;
}

void Replace(const TMovieRef& movie, const py::object& target, const py::object& source, bool trueColour,
             bool keepAlpha, bool keepJPEG, bool keepSize)
{
  const TPyTag tag = ChosenTag(movie, target);
  TReplaceRequest request{{}, {}, {trueColour, keepAlpha}, keepJPEG, keepSize};
  if (IsArray(source))
    request.Picture = PictureOfArray(source.cast<py::array>());
  else if (py::isinstance<py::str>(source) || py::hasattr(source, "__fspath__"))
    request.FileName = py::str(py::module_::import("os").attr("fspath")(source));
  else
    throw py::type_error("replace() takes a picture as a NumPy array or as the path of a picture file");

  std::vector<std::string> told;
  {
    py::gil_scoped_release released;
    try {
      told = ReplaceOne(*movie, tag.Index, request);
    } catch (const ESWFError& error) {
      // Led by the tag's place unless it is about the picture file as a
      // whole, as the command line tells it.
      ESWFError failure = error;
      if (failure.FileName().empty() || !failure.Part().empty()) {
        const std::shared_lock lock(movie->Lock);
        const TSWfTag& record = TagOf(*movie, tag.Index);
        failure.AtTag(record.Index, record.Where());
      }
      throw failure;
    }
  }
  const py::object category = py::module_::import("quorvin").attr("ReplaceWarning");
  for (const std::string& text : told)
    if (PyErr_WarnEx(category.ptr(), text.c_str(), 1) != 0)
      throw py::error_already_set();
}

} // namespace

void BindPictures(py::module_& module)
{
  py::class_<TPyPicture>(module, "Picture", "A picture tag and the facts its headers give.")
      .def_property_readonly("tag", [](const TPyPicture& picture) { return picture.Tag; })
      .def_property_readonly("index", [](const TPyPicture& picture) { return picture.Tag.Index; })
      .def_property_readonly("kind", [](const TPyPicture& picture) {
        return std::string(PictureTagKindName(picture.Kind));
      }, "The tag's kind: 'DefineBitsJPEG3'.")
      .def_property_readonly("format", [](const TPyPicture& picture) -> std::optional<std::string> {
        if (!picture.Header)
          return std::nullopt;
        return std::string(PictureFormatName(picture.Header->Format));
      }, "'lossless3', 'lossless4', 'lossless5', 'jpeg', 'png' or 'gif'; None when unreadable.")
      .def_property_readonly("character", [](const TPyPicture& picture) -> std::optional<int> {
        return picture.Header ? std::optional<int>(picture.Header->CharacterID) : std::nullopt;
      })
      .def_property_readonly("width", [](const TPyPicture& picture) -> std::optional<int> {
        return picture.Header ? std::optional<int>(picture.Header->Width) : std::nullopt;
      })
      .def_property_readonly("height", [](const TPyPicture& picture) -> std::optional<int> {
        return picture.Header ? std::optional<int>(picture.Header->Height) : std::nullopt;
      })
      .def_property_readonly("alpha", [](const TPyPicture& picture) -> std::optional<bool> {
        return picture.Header ? std::optional<bool>(picture.Header->HasAlpha) : std::nullopt;
      })
      .def_property_readonly("problem", [](const TPyPicture& picture) -> std::optional<std::string> {
        return picture.Header ? std::nullopt : std::optional<std::string>(picture.Problem);
      }, "Why the header cannot be read; None when it can.")
      .def_property_readonly("users", &UsersOf,
                             "Where the picture is used: {'shapes': [...], 'names': [...]}.")
      .def("pixels", &Pixels,
           "The picture as an array of height x width x 4 uint8 values, RGBA with straight alpha: what "
           "quorvin-cli export writes.")
      .def("pixels_sha256", &PixelsSHA256,
           "SHA-256 of pixels() as bytes (RGBA, straight alpha, rows top to bottom, no padding), in hex.")
      .def("__repr__", [](const TPyPicture& picture) {
        if (!picture.Header)
          return Format("<quorvin.Picture tag %zu: %s>", picture.Tag.Index, picture.Problem.c_str());
        return Format("<quorvin.Picture tag %zu, character %u, %s, %s, %d x %d%s>", picture.Tag.Index,
                      unsigned{picture.Header->CharacterID}, std::string(PictureTagKindName(picture.Kind)).c_str(),
                      std::string(PictureFormatName(picture.Header->Format)).c_str(), picture.Header->Width,
                      picture.Header->Height, picture.Header->HasAlpha ? ", alpha" : "");
      });

  py::class_<TPyMovie, TMovieRef> movie = module.attr("Movie");
  movie.def_property_readonly("pictures", &Pictures, "Every picture tag, in file order.")
      .def("picture", [](const TMovieRef& movie, const py::object& choice) {
        const TPyTag tag = ChosenTag(movie, choice);
        const std::shared_lock lock(movie->Lock);
        const TSWfTag& record = TagOf(*movie, tag.Index);
        const std::optional<TPictureTagKind> kind = PictureTagKindOf(record);
        if (!kind)
          throw py::value_error(Format("%s holds no picture: only DefineBits, DefineBitsJPEG2, DefineBitsJPEG3, "
                                       "DefineBitsJPEG4, DefineBitsLossless and DefineBitsLossless2 tags do",
                                       record.Where().c_str()));
        return PictureOf(movie, record, *kind);
      }, py::arg("choice"), "The picture of a tag: a Tag, an index, or '@' and a character id.")
      .def("replace", &Replace, py::arg("target"), py::arg("picture"), py::kw_only(),
           py::arg("true_colour") = false, py::arg("keep_alpha") = false, py::arg("keep_jpeg") = false,
           py::arg("keep_size") = false,
           "A new picture for a picture tag (a Picture, Tag, index, or '@' and a character id), from a NumPy "
           "array (straight alpha) or a picture file, by the rules of quorvin-cli replace; keep_size scales "
           "the shapes that draw a picture of another size so that it covers the old area.");
}
