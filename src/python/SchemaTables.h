#pragma once

// tavrinel.schema(): a schema file's tables as Python records.

#include <pybind11/pybind11.h>

namespace tavrinel::python {

void BindSchema(pybind11::module_& module);

} // namespace tavrinel::python
