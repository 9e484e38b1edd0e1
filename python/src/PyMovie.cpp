// quorvin.open, the movie's header and tags, describe and save.
#include "PyMovie.h"

#include "base/SWFErrors.h"
#include "movie/SWFCompression.h"
#include "movie/SWFTagCodes.h"
#include "text/PictureUsersText.h"
#include "text/TagDescription.h"
#include "text/TagText.h"

#include <pybind11/stl.h>

#include <vector>

namespace py = pybind11;

// Builds the picture uses on first call and keeps them until Changed() clears them. Readers of one
// movie may call this together under the shared lock, so FUsesLock lets only one of them fill
// FUses. The records are views of each tag's code and data as the movie holds them now.
const TPictureUses& TPyMovie::Uses()
{
  const std::lock_guard guard(FUsesLock);
  if (!FUses) {
    std::vector<TRecordView> records;
    records.reserve(Movie.Tags().size());
    for (const TSWfTag& tag : Movie.Tags())
      records.push_back({tag.TagCode, tag.Data()});
    FUses = FindPictureUses(records);
  }
  return *FUses;
}

// Range check for every lookup by index. For index 5 in a movie of one tag the message reads "tag
// index 5 is out of range: the movie has 1 tag". The callers here take the movie's lock before
// calling.
const TSWfTag& TagOf(const TPyMovie& movie, size_t index)
{
  const size_t count = movie.Movie.Tags().size();
  if (index >= count)
    throw py::index_error(Format("tag index %zu is out of range: the movie has %zu tag%s", index, count,
                                 count == 1 ? "" : "s"));
  return movie.Movie.Tags()[index];
}

size_t IndexOfCharacter(const TSWFParser& movie, const std::string& text, bool (*isKind)(const TSWfTag&),
                        const char* kindName)
{
  size_t used = 0;
  unsigned long character = 0;
  try {
    // substr(1) of an empty text throws as well, and any stoul failure (no digits, too large)
    // lands in the catch. Either way used stays 0 and the check below rejects the text.
    character = std::stoul(text.substr(1), &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole rest must be the number. "@12" passes (used 2, size 3); "@12x" fails because used +
  // 1 is 3, not 4; ids above 0xFFFF fail.
  if (text.empty() || text[0] != '@' || used == 0 || used + 1 != text.size() || character > 0xFFFF)
    throw py::value_error(Format("'%s' is no tag index, nor '@' and a character id", text.c_str()));
  // Every match is collected rather than the first, so a character defined twice is reported with
  // all its tags.
  std::vector<const TSWfTag*> found;
  for (const TSWfTag& tag : movie.Tags())
    if (isKind(tag) && LeadingCharacterId(tag) == character)
      found.push_back(&tag);
  if (found.empty())
    throw py::key_error(Format("no %s defines character %lu", kindName, character));
  if (found.size() > 1) {
    std::string indices;
    for (const TSWfTag* tag : found)
      indices += (indices.empty() ? "" : ", ") + std::to_string(tag->Index);
    throw py::value_error(Format("character %lu is defined by %zu %ss (tags %s): choose one by its index", character,
                                 found.size(), kindName, indices.c_str()));
  }
  return static_cast<size_t>(found[0]->Index);
}

namespace {

// The bytes of a record's body, shared with whatever holds them, so that
// memoryviews of it stay valid after an edit or after the movie is gone.
struct TBodyBytes {
  std::shared_ptr<const void> Owner;
  std::span<const uint8_t> Bytes;
};

// The lock is held only while the view is made. After that the memoryview stays valid through the
// owner that BodyOwner returns, which TBodyBytes keeps alive.
py::memoryview BodyOf(const TPyTag& tag)
{
  std::shared_lock lock(tag.Owner->Lock);
  const TSWfTag& record = TagOf(*tag.Owner, tag.Index);
  py::object bytes = py::cast(TBodyBytes{tag.Owner->Movie.BodyOwner(tag.Index), record.Data()});
  return py::memoryview(bytes);
}

std::string ModeName(THeaderForm form)
{
  return form == THeaderForm::Long ? "long" : "short";
}

// The signature of the file the movie was read from; the movie in memory
// is always uncompressed.
std::string SignatureText(const TSWFParser& movie)
{
  // The signature follows the compression the file was read with. None and any value outside the
  // switch give "FWS".
  switch (movie.Compression()) {
  case TSWFCompression::ZLib: return "CWS";
  case TSWFCompression::LZMA: return "ZWS";
  case TSWFCompression::None: break;
  }
  return "FWS";
}

std::string WarningKindName(TSWFWarningKind kind)
{
  switch (kind) {
  case TSWFWarningKind::FileLength: return "file-length";
  case TSWFWarningKind::RecordCutOff: return "record-cut-off";
  case TSWFWarningKind::CompressedData: return "compressed-data";
  }
  // Reached only for a value outside the enum.
  return "file-length";
}

py::dict WarningDict(const TSWFLoadWarning& warning)
{
  py::dict item;
  item["kind"] = WarningKindName(warning.Kind);
  item["offset"] = warning.Offset;
  // A negative TagIndex becomes None.
  item["tag"] = warning.TagIndex < 0 ? py::none() : py::object(py::int_(warning.TagIndex));
  item["bytes_ignored"] = warning.BytesIgnored;
  item["text"] = warning.Text;
  return item;
}

TMovieRef OpenFile(const std::string& fileName)
{
  auto movie = std::make_shared<TPyMovie>();
  movie->FileName = fileName;
  // If the load throws, the destructor of released takes Python's lock back during unwinding,
  // before pybind11 turns the error into a Python exception.
  py::gil_scoped_release released;
  try {
    movie->Movie.LoadFromFile(fileName, TSWFLoadMode::AnyCompression);
  } catch (const std::exception& error) {
    // As the command line says it: led by the file's name.
    ESWFError failure = ErrorOf(error);
    failure.FromFile(fileName);
    throw failure;
  }
  return movie;
}

// Only a one-dimensional buffer of one-byte items is taken. An array('i') has itemsize 4 and
// raises TypeError. FileName stays empty, so file reads None. The span points into the caller's
// buffer, which data keeps requested while the load runs.
TMovieRef OpenBytes(const py::buffer& source)
{
  const py::buffer_info data = source.request();
  if (data.ndim != 1 || data.itemsize != 1)
    throw py::type_error("open() takes a path or bytes: a buffer of single bytes");
  auto movie = std::make_shared<TPyMovie>();
  const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data.ptr), static_cast<size_t>(data.size));
  py::gil_scoped_release released;
  movie->Movie.LoadFromBytes(bytes, TSWFLoadMode::AnyCompression);
  return movie;
}

// A str or os.PathLike is a path. A bytes object has no __fspath__ and is a buffer, so bytes are
// read as the movie itself, not as a path.
TMovieRef Open(const py::object& source)
{
  if (py::isinstance<py::str>(source) || py::hasattr(source, "__fspath__"))
    return OpenFile(py::str(py::module_::import("os").attr("fspath")(source)));
  if (py::isinstance<py::buffer>(source))
    return OpenBytes(source.cast<py::buffer>());
  throw py::type_error("open() takes a path (str or os.PathLike) or the bytes of a movie");
}

// None means no choice, and Save then keeps the movie's own compression. A name is matched against
// CompressionName of each kind.
std::optional<TSWFCompression> CompressionNamed(const std::optional<std::string>& name)
{
  if (!name)
    return std::nullopt;
  for (const TSWFCompression compression : {TSWFCompression::None, TSWFCompression::ZLib, TSWFCompression::LZMA})
    if (CompressionName(compression) == *name)
      return compression;
  throw py::value_error(Format("compression is 'none', 'zlib' or 'lzma', not '%s'", name->c_str()));
}

// The path and the compression are resolved first, because both call into Python. The wait for the
// unique lock comes after Python's lock is let go, so other Python threads go on while earlier
// readers finish.
void Save(TPyMovie& movie, const py::object& path, const std::optional<std::string>& compressionName)
{
  const std::string fileName = py::str(py::module_::import("os").attr("fspath")(path));
  const std::optional<TSWFCompression> compression = CompressionNamed(compressionName);
  py::gil_scoped_release released;
  const std::unique_lock lock(movie.Lock);
  SaveMovieToFile(movie.Movie, fileName, compression.value_or(movie.Movie.Compression()));
}

// As in the other readers, Python's lock is let go before the movie's lock is taken. A failure of
// the description is told with the tag's index and place. The users lines come from the whole
// movie, so the text may mention tags other than this one.
std::string Describe(const TPyTag& tag)
{
  py::gil_scoped_release released;
  const std::shared_lock lock(tag.Owner->Lock);
  const TSWfTag& record = TagOf(*tag.Owner, tag.Index);
  std::string description;
  try {
    description = GetDescription(record);
  } catch (const std::exception& error) {
    ESWFError failure = ErrorOf(error);
    failure.AtTag(record.Index, record.Where());
    throw failure;
  }
  description += UsersLines(MovieUsers(tag.Owner->Movie), tag.Index);
  return TTagText(description, record.Data()).Utf8Text();
}

// Fits DefinesCharacter to the per-tag test that IndexOfCharacter takes.
bool DefinesACharacter(const TSWfTag& tag)
{
  return DefinesCharacter(tag.TagCode);
}

// A tag given as a Tag object, an index, or '@' and the id of the
// character it defines.
TPyTag TagArgument(const TMovieRef& movie, const py::object& tag)
{
  if (py::isinstance<TPyTag>(tag)) {
    TPyTag chosen = tag.cast<TPyTag>();
    if (chosen.Owner != movie)
      throw py::value_error("the tag belongs to another movie");
    return chosen;
  }
  if (py::isinstance<py::str>(tag)) {
    const std::shared_lock lock(movie->Lock);
    return {movie, IndexOfCharacter(movie->Movie, tag.cast<std::string>(), DefinesACharacter, "tag")};
  }
  // Any other object must convert to an integer, or pybind11's cast error is raised. The sign is
  // checked before the cast to size_t, where -1 would turn into a huge index.
  const auto index = tag.cast<py::ssize_t>();
  if (index < 0)
    throw py::index_error("tag indices count from 0");
  const std::shared_lock lock(movie->Lock);
  // Called only for its range check; the record is not used.
  TagOf(*movie, static_cast<size_t>(index));
  return {movie, static_cast<size_t>(index)};
}

// What read gives of the record, read under the movie's lock.
template <typename Reader>
auto Read(const TPyTag& tag, Reader read)
{
  // The lock covers only the call to read. The result is returned by value, so nothing in it
  // refers into the movie once the lock is gone.
  const std::shared_lock lock(tag.Owner->Lock);
  return read(TagOf(*tag.Owner, tag.Index));
}

uint16_t CodeOf(const TPyTag& tag)
{
  return Read(tag, [](const TSWfTag& record) { return record.TagCode; });
}

} // namespace

void BindMovie(py::module_& module)
{
  py::class_<TBodyBytes>(module, "_BodyBytes", py::buffer_protocol())
      .def_buffer([](const TBodyBytes& body) {
        // buffer_info takes a non-const pointer, hence the const_cast. The readonly flag keeps the
        // memoryview from writing through it. The buffer is one dimension of single bytes with
        // stride 1.
        return py::buffer_info(const_cast<uint8_t*>(body.Bytes.data()), 1,
                               py::format_descriptor<uint8_t>::format(), 1,
                               {static_cast<py::ssize_t>(body.Bytes.size())}, {1}, /*readonly=*/true);
      });

  py::class_<TPyTag>(module, "Tag", "One tag record of a movie, numbered from 0 in file order.")
      .def_readonly("index", &TPyTag::Index)
      .def_property_readonly("code", &CodeOf)
      .def_property_readonly("name", [](const TPyTag& tag) { return std::string(GetTagName(CodeOf(tag))); },
                             "The window's name: 'tagDefineBitsJPEG2', or 'unknown tag (?)'.")
      .def_property_readonly("type", [](const TPyTag& tag) -> std::optional<std::string> {
        // Codes without a published name give an empty view, which becomes None.
        const std::string_view name = PublishedTagName(CodeOf(tag));
        return name.empty() ? std::nullopt : std::optional<std::string>(name);
      }, "The published SWF format's name: 'DefineBitsJPEG2'; None for codes it does not define.")
      .def_property_readonly("length", [](const TPyTag& tag) {
        return Read(tag, [](const TSWfTag& r) { return static_cast<uint32_t>(r.BodyLength()); });
      }, "Of the body, in bytes.")
      .def_property_readonly("header", [](const TPyTag& tag) {
        return ModeName(Read(tag, [](const TSWfTag& r) { return r.Form(); }));
      }, "'short' or 'long': the form of the record header.")
      .def_property_readonly("body", &BodyOf, "The body as a read-only memoryview, without a copy.")
      .def("describe", &Describe, "The description and hex dump, as quorvin-cli describe prints them.")
      .def("__repr__", [](const TPyTag& tag) {
        const std::shared_lock lock(tag.Owner->Lock);
        const TSWfTag& record = TagOf(*tag.Owner, tag.Index);
        return Format("<quorvin.Tag %zu %s, %d bytes>", tag.Index, std::string(record.GetTagName()).c_str(),
                      record.BodyLength());
      });

  // Movies are held by TMovieRef, so each Tag, memoryview owner and Picture can share the movie
  // and outlive the Python name bound to it.
  py::class_<TPyMovie, TMovieRef>(module, "Movie", "An SWF movie: its header and its tag records.")
      .def_readonly("file", &TPyMovie::FileName, "The file it was opened from; None for bytes.")
      .def_property_readonly("signature", [](const TPyMovie& movie) { return SignatureText(movie.Movie); },
                             "'FWS', 'CWS' or 'ZWS', as in the file.")
      .def_property_readonly("compression", [](const TPyMovie& movie) {
        return std::string(CompressionName(movie.Movie.Compression()));
      }, "'none', 'zlib' or 'lzma'.")
      .def_property_readonly("version", [](const TPyMovie& movie) { return movie.Movie.Version(); })
      .def_property_readonly("file_length", [](const TPyMovie& movie) {
        const std::shared_lock lock(movie.Lock);
        return movie.Movie.FileLength();
      })
      .def_property_readonly("frame_size", [](const TPyMovie& movie) {
        const TRect& frame = movie.Movie.FrameSize;
        return py::make_tuple(frame.Left, frame.Right, frame.Top, frame.Bottom);
      }, "(xmin, xmax, ymin, ymax) in twips.")
      .def_property_readonly("width", [](const TPyMovie& movie) { return movie.Movie.Width(); }, "Pixels.")
      .def_property_readonly("height", [](const TPyMovie& movie) { return movie.Movie.Height(); }, "Pixels.")
      .def_property_readonly("frame_rate", [](const TPyMovie& movie) { return movie.Movie.FrameRate / 256.0; },
                             "Frames a second, from the header's 8.8 fixed-point number.")
      .def_property_readonly("frame_count", [](const TPyMovie& movie) { return movie.Movie.FrameCount; })
      .def_property_readonly("warnings", [](const TPyMovie& movie) {
        py::list warnings;
        for (const TSWFLoadWarning& warning : movie.Movie.LoadWarnings())
          warnings.append(WarningDict(warning));
        return warnings;
      }, "What the load found wrong: dicts of kind, offset, tag, bytes_ignored and text.")
      .def_property_readonly("tags", [](const TMovieRef& movie) {
        const std::shared_lock lock(movie->Lock);
        py::list tags;
        for (size_t i = 0; i < movie->Movie.Tags().size(); ++i)
          tags.append(TPyTag{movie, i});
        return tags;
      })
      .def("tag", [](const TMovieRef& movie, py::ssize_t index) { return TagArgument(movie, py::int_(index)); },
           py::arg("index"))
      .def("describe", [](const TMovieRef& movie, const py::object& tag) {
        return Describe(TagArgument(movie, tag));
      }, py::arg("tag"), "The text quorvin-cli describe prints for the tag (a Tag, an index, or '@' and a character id).")
      .def("save", &Save, py::arg("path"), py::arg("compression") = py::none(),
           "Writes the movie; compression 'none', 'zlib' or 'lzma', by default the movie's own.")
      .def("__len__", [](const TPyMovie& movie) {
        const std::shared_lock lock(movie.Lock);
        return movie.Movie.Tags().size();
      });

  // Dispatches on the source's type in Open: paths are read from disk, buffers from memory.
  module.def("open", &Open, py::arg("source"),
             "Opens a movie (FWS, CWS or ZWS) from a path or from bytes.");
}
