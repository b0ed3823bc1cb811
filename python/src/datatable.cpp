#include "common.h"
namespace nuvpy {
void InitDataTable(py::module_&) {}
}
