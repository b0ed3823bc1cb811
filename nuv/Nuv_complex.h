// File: nuv/Nuv_complex.h
// Complex numbers.
#pragma once

#include "nuv/Nuv_math1.h"
#include "nuv/complex/complex.h"
