// The module _quorvin, which the package quorvin presents.
#include "Errors.h"
#include "PyMovie.h"

#include <pybind11/pybind11.h>

PYBIND11_MODULE(_quorvin, module)
{
  module.doc() = "SWF movies: their tags, their pictures, and new pictures in their place.";
  BindErrors(module);
  BindMovie(module);
  BindPictures(module);
  BindInventory(module);
}
