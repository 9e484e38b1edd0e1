// The library's errors as Python exceptions: one class per kind under
// quorvin.Error, each carrying the kind, the file and the tag, with the
// library's text as its message.
#pragma once

#include <pybind11/pybind11.h>

// Makes the classes and the enum ErrorKind in the module, and registers the
// translation of ESWFError (and of running out of memory) to them.
void BindErrors(pybind11::module_& module);
