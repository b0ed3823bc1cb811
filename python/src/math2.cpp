#include "common.h"
namespace nuvpy {
void InitMath2(py::module_&) {}
}
