// The inventory of a movie file's pictures as quorvin-cli pictures writes
// it, line for line, for the archive job.
#include "PyMovie.h"

#include "text/PictureRecords.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// The records of the movie at path, one JSON text each; a movie that cannot
// be read gives the one record of its error. Python's lock is let go while
// the movie is read, drawn and hashed.
std::vector<std::string> PictureRecordsOfFile(const py::object& path)
{
  // The file name's bytes as the system has them, whatever their encoding.
  // Looked up once: an inventory calls this for every movie. Never freed,
  // since Python may be gone when static objects are destroyed.
  static const py::object* const fsencode = new py::object(py::module_::import("os").attr("fsencode"));
  const std::string name = (*fsencode)(path).cast<std::string>();
  std::string lines;
  {
    py::gil_scoped_release released;
    bool failed = false;
    lines = PictureLinesOfFile(name, failed);
  }
  std::vector<std::string> records;
  for (size_t start = 0; start < lines.size();) {
    const size_t end = std::min(lines.find('\n', start), lines.size());
    records.push_back(lines.substr(start, end - start));
    start = end + 1;
  }
  return records;
}

} // namespace

void BindInventory(py::module_& module)
{
  module.def("picture_records", &PictureRecordsOfFile, py::arg("path"),
             "The JSON records of every picture of the movie at path, as quorvin-cli pictures writes them, one "
             "string each; a movie that cannot be read gives one record with its error.");
}
