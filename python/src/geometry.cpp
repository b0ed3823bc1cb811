#include "common.h"
namespace nuvpy {
void InitGeometry(py::module_&) {}
}
