#include "common.h"
namespace nuvpy {
void InitStatis(py::module_&) {}
}
