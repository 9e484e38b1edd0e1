/*
 * Maps the library's ESWFError kinds onto a Python exception hierarchy. BindErrors registers an
 * ErrorKind enum and creates a base Error class. It then creates one subclass per ErrorClasses
 * entry, records each in ClassOf by kind, and installs a translator. The translator rethrows each
 * pending C++ exception and turns ESWFError and std::bad_alloc into an instance of the matching
 * class. Raise reads ClassOf, so BindErrors must have run before any error is translated.
 */
#include "Errors.h"

#include "base/SWFErrors.h"

#include <new>

namespace py = pybind11;

namespace {

struct TErrorClass {
  TSWFErrorKind Kind;
  const char* Name;
  const char* Doc;
};

// One class per kind, named as Python names its own errors.
constexpr TErrorClass ErrorClasses[] = {
    {TSWFErrorKind::General, "GeneralError", "A failure of no more particular kind."},
    {TSWFErrorKind::NotAMovie, "NotAMovieError", "The data are no SWF movie at all."},
    {TSWFErrorKind::Compressed, "CompressedError", "A compressed movie where an uncompressed one is needed."},
    {TSWFErrorKind::Damaged, "DamagedError", "Data that end early or contradict themselves."},
    {TSWFErrorKind::Unsupported, "UnsupportedError", "Data in a form that is not read or written."},
    {TSWFErrorKind::TooLarge, "TooLargeError", "Beyond a limit of the format, of a plausible size or of memory."},
    {TSWFErrorKind::InputOutput, "InputOutputError", "A file that cannot be opened, read, created or written."},
    {TSWFErrorKind::ChangedOnDisk, "ChangedOnDiskError",
     "A file to write over that changed since it was read."},
    {TSWFErrorKind::OverMemoryLimit, "OverMemoryLimitError",
     "A movie or picture that needs more memory than the limit set."},
};

// The classes, by kind; made once when the module is imported, and kept
// for the life of the interpreter.
PyObject* ClassOf[std::size(ErrorClasses)] = {};

// Raises the Python error for the library's: the text as the message, the
// rest as attributes.
void Raise(const ESWFError& error)
{
  // The GIL is held for all of Raise, since every following line creates or touches Python
  // objects.
  py::gil_scoped_acquire gil;
  const auto kind = static_cast<size_t>(error.Kind());
  // ClassOf is indexed by the kind's number; a number past its end gets ClassOf[0] instead of
  // reading out of bounds.
  py::handle cls(kind < std::size(ClassOf) ? ClassOf[kind] : ClassOf[0]);
  // The class is called with what() as its only argument, so str() of the exception shows that
  // text.
  py::object instance = cls(py::str(error.what()));
  instance.attr("kind") = py::cast(error.Kind());
  instance.attr("message") = py::str(error.Message());
  // An empty file name and a negative tag index both mean none and come out as None.
  instance.attr("file") = error.FileName().empty() ? py::none() : py::object(py::str(error.FileName()));
  instance.attr("tag") = error.TagIndex() < 0 ? py::none() : py::object(py::int_(error.TagIndex()));
  // Sets the instance as the pending Python error, which pybind11 then raises in the caller.
  PyErr_SetObject(cls.ptr(), instance.ptr());
}

} // namespace

void BindErrors(py::module_& module)
{
  py::enum_<TSWFErrorKind>(module, "ErrorKind", "What kind of failure an Error is.")
      .value("GENERAL", TSWFErrorKind::General)
      .value("NOT_A_MOVIE", TSWFErrorKind::NotAMovie)
      .value("COMPRESSED", TSWFErrorKind::Compressed)
      .value("DAMAGED", TSWFErrorKind::Damaged)
      .value("UNSUPPORTED", TSWFErrorKind::Unsupported)
      .value("TOO_LARGE", TSWFErrorKind::TooLarge)
      .value("INPUT_OUTPUT", TSWFErrorKind::InputOutput)
      .value("CHANGED_ON_DISK", TSWFErrorKind::ChangedOnDisk)
      .value("OVER_MEMORY_LIMIT", TSWFErrorKind::OverMemoryLimit);

  const std::string moduleName = py::str(module.attr("__name__"));
  PyObject* base = PyErr_NewExceptionWithDoc(
      (moduleName + ".Error").c_str(),
      "Every failure of the format library: kind, message, file (or None) and tag (or None).", nullptr,
      nullptr);
  // A null result comes with a Python error already set, which error_already_set carries out of
  // module setup.
  if (!base)
    throw py::error_already_set();
  module.add_object("Error", py::handle(base));
  for (const TErrorClass& entry : ErrorClasses) {
    PyObject* cls =
        PyErr_NewExceptionWithDoc((moduleName + "." + entry.Name).c_str(), entry.Doc, base, nullptr);
    if (!cls)
      throw py::error_already_set();
    module.add_object(entry.Name, py::handle(cls));
    // Filled before the translator is registered below, so Raise finds a class for every listed
    // kind.
    ClassOf[static_cast<size_t>(entry.Kind)] = cls;
  }

  // Exceptions other than the two caught here propagate out of this lambda and are left to
  // pybind11's other translators.
  py::register_exception_translator([](std::exception_ptr pending) {
    if (!pending)
      return;
    try {
      std::rethrow_exception(pending);
    } catch (const ESWFError& error) {
      Raise(error);
    } catch (const std::bad_alloc& error) {
      // ErrorOf turns an out-of-memory failure into an error that is raised like any other.
      Raise(ErrorOf(error));
    }
  });
}
