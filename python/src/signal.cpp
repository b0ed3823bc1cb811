#include "common.h"
namespace nuvpy {
void InitSignal(py::module_&) {}
}
