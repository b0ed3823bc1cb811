#include "common.h"
namespace nuvpy {
void InitKohonen(py::module_&) {}
}
