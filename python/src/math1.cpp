#include "common.h"
namespace nuvpy {
void InitMath1(py::module_&) {}
}
